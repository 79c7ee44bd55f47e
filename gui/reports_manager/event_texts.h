#pragma once
// Display texts of what event records carry: event types, field labels and field values,
// plus the weekday and month names and the locale's first weekday that the journal's
// periods use. Each known value has a fixed translation id ("reports-" and an English
// text); a value without one shows its internal enumerator name after a level-300 trace.
// No state but the translations Qt holds; any thread.

#include <types/enum_names.h>

#include <uvo/types/string.h>
#include <uvo/types/variant.h>

#include <QString>

#include <cstdint>
#include <string>

namespace qmx {
namespace gui {

void GetLocalizedEventType(qmx::types::EventName::Type type, QString& text);
void GetLocalizedAdditionalName(qmx::types::AdditionalName::Type name, QString& text);

// The text beside a field's label. Enumerated fields take an integer value of any width
// that fits in 32 unsigned bits; any other value of such a field shows the generic text.
// Exceptions of the generic and escaped paths (a kind VariantToString does not render)
// pass to the caller.
void GetLocalizedAdditionalValue(qmx::types::AdditionalName::Type name, const uvo::types::variant_t& value,
                                 QString& text);

void GetLocalizedObjectName(std::uint32_t value, QString& text);
void GetLocalizedTaskState(std::uint32_t value, QString& text);
void GetLocalizedDetectCertainty(std::uint32_t value, QString& text);
void GetLocalizedDetectType(std::uint32_t value, QString& text);
void GetLocalizedDetectSource(std::uint32_t value, QString& text);
void GetLocalizedObjectNotDisinfectedReason(std::uint32_t value, QString& text);
void GetLocalizedApplicationStopReason(std::uint32_t value, QString& text);
void GetLocalizedTaskNotStartedReason(std::uint32_t value, QString& text);
void GetLocalizedFileModificationType(std::uint32_t value, QString& text);
void GetLocalizedAgreementAcceptance(std::uint32_t value, QString& text);
void GetLocalizedWunState(std::uint32_t value, QString& text);
void GetLocalizedDeviceClass(std::uint32_t value, QString& text);
void GetLocalizedDetectionMethod(std::uint32_t value, QString& text);
void GetLocalizedCertificateStatus(std::uint32_t value, QString& text);
void GetLocalizedInitiator(std::uint32_t value, QString& text);
void GetLocalizedObjectProcessError(const uvo::types::basic_string_t<char16_t>& value, QString& text);

// 0 Sunday to 6 Saturday, 0 January to 11 December; another number leaves `text` alone.
void GetLocalizedWeekDayName(unsigned int day, QString& text);
void GetLocalizedMonthName(unsigned int month, QString& text);
// The current locale's first day of the week, 0 Sunday, 1 Monday.
int GetFirstWeekDay();

// A value as multibyte text, named through the registry when `fieldName` is also the name
// of an enumeration.
std::string AdditionalValueToText(const std::string& fieldName, const uvo::types::variant_t& value);
// Invalid sequences become "?".
std::string MultibyteToUtf8(const std::string& text);

} // namespace gui
} // namespace qmx
