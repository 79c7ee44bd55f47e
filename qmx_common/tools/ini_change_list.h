#pragma once
// Settings change lists from INI text: "[section]" lines and "key=value" lines become
// changes named "section.key". No comments, continuations or escapes; a line that is
// neither fails the whole read. Every line is traced with its credentials masked.

#include <types/native_path.h>
#include <types/settings_change_list.h>

#include <uvo/result.h>
#include <uvo/service_locator.h>
#include <uvo/trace.h>

#include <exception>
#include <istream>
#include <string>

namespace qmx::tools {

// Longest line (after trimming) a settings text may hold.
constexpr std::size_t kMaxSettingsLineLength = 4096;

class InvalidKeyValueException : public std::exception {
public:
    explicit InvalidKeyValueException(std::string line) : m_line(std::move(line)) {}
    const char* what() const noexcept override { return m_line.c_str(); }

private:
    std::string m_line;
};

// Appends the file's changes to `list` and sets its replaceAll; 0, or 0x8000004B (traced)
// when the file cannot be read or holds a bad line. Changes read before the failure stay.
result_t LoadChangeList(uvo::IServiceLocator* locator, const qmx::NativePath& path,
                        qmx::settings::SettingsChangeList& list);
// Throws what ReadIniImpl throws; std::runtime_error with the system's reason when the file
// cannot be opened or read, or with "not a regular file"; SettingsFileTooLargeException for
// a file past the bounds of settings_file.h.
void ReadIni(uvo::ITracer* tracer, const qmx::NativePath& path, qmx::settings::SettingsChangeList& list);
// Throws InvalidKeyValueException for a line that is no section and no key=value, and
// std::out_of_range "settings string is too long" for an over-long line. `tracer` may be null.
void ReadIniImpl(uvo::ITracer* tracer, std::istream& in, std::string section, qmx::settings::SettingsChangeList& list);

// Splits at the first '=' and trims both sides; false when there is none or it comes first.
bool SplitKeyValue(const std::string& line, std::string& key, std::string& value);
void SplitKeyValueOrThrow(const std::string& line, std::string& key, std::string& value);

// "user:password@host:port" with the password shown as "***", wherever such a run occurs.
std::string MaskCredentials(const std::string& text);

} // namespace qmx::tools
