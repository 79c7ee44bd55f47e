/*
 * Renders numbered messages to English text and compares the outcome, partly as whole strings and
 * partly by what must or must not occur in it. Tr gives the bare text of one number, while tr
 * takes a list, puts the arguments in and joins the lines. An argument may itself be a message, so
 * rendering is recursive and needs a bound. The last test changes the locale of the whole process
 * and puts it back.
 */
#include <types/localization.h>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using qmx::Msg;
using qmx::TrArgument;
using qmx::TrMessage;
using qmx::TranslationInnards::Tr;

// Numbers the product's commands use; each must have a text of its own.
constexpr unsigned kUsedMessages[] = {26, 45, 82, 94, 106, 160, 161, 249, 367, 383, 434, 505, 564, 596};

TEST(Localization, EveryUsedMessageHasAnEnglishText)
{
    for (unsigned id : kUsedMessages) {
        const std::string text = Tr(Msg(id), 0);
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_EQ(text.find("Unknown message"), std::string::npos) << id;
    }
    // With no arguments given, the placeholders stay visible, which tells texts that take one
    // (160, 505) from a text that takes none (367).
    EXPECT_NE(Tr(Msg(160), 0).find("%1%"), std::string::npos);
    EXPECT_NE(Tr(Msg(505), 0).find("%1%"), std::string::npos);
    EXPECT_EQ(Tr(Msg(367), 0).find('%'), std::string::npos);
}

TEST(Localization, UnknownNumberStillGivesAText)
{
    EXPECT_EQ(Tr(Msg(999999), 0), "Unknown message 999999");
}

TrArgument TextArgument(const char* text)
{
    return TrArgument(uvo::types::string8_t(text));
}

TEST(Localization, ListBecomesOneLinePerMessageWithArgumentsPutIn)
{
    qmx::ValidationMessages messages;
    TrMessage tooLong(Msg(596));
    tooLong.args.push_back(TextArgument("Settings.TraceFolder"));
    tooLong.args.push_back(TextArgument("4096"));
    messages.push_back(std::move(tooLong));

    TrMessage failed(Msg(26));
    // A message used as an argument is rendered first and its text put in the outer one, so these
    // two numbers make a single line.
    TrMessage inner(Msg(249));
    inner.args.push_back(TextArgument("abc"));
    inner.args.push_back(TextArgument("MaxEventsNumber"));
    failed.args.push_back(TrArgument(std::move(inner)));
    messages.push_back(std::move(failed));

    messages.push_back(TrMessage(Msg(45)));

    const std::string text = qmx::tr(messages);
    EXPECT_EQ(text, "The value of the setting 'Settings.TraceFolder' is longer than 4096 bytes.\n"
                    "Settings could not be applied: Invalid value 'abc' for the setting 'MaxEventsNumber'.\n"
                    "No settings to change were given.");
    // Newlines stand between messages and not after them, so an empty list gives an empty string.
    EXPECT_EQ(qmx::tr(qmx::ValidationMessages()), "");
}

TEST(Localization, MissingAndSurplusArgumentsAreTolerated)
{
    // Text 249 has two places: the one left without an argument becomes empty, and '%2%' does not
    // show. Text 82 has one place and drops the other two arguments.
    TrMessage missing(Msg(249));
    missing.args.push_back(TextArgument("only one"));
    TrMessage surplus(Msg(82));
    surplus.args.push_back(TextArgument("root"));
    surplus.args.push_back(TextArgument("unused"));
    surplus.args.emplace_back();
    qmx::ValidationMessages messages;
    messages.push_back(std::move(missing));
    messages.push_back(std::move(surplus));
    EXPECT_EQ(qmx::tr(messages), "Invalid value 'only one' for the setting ''.\nUnknown role: root.");
}

TEST(Localization, EndlessNestingIsCutInsteadOfOverflowing)
{
    TrMessage message(Msg(26));
    // Each turn wraps the message so far in a new one, 2000 levels deep. The dots mark where
    // rendering stopped.
    for (int i = 0; i < 2000; ++i) {
        TrMessage outer(Msg(26));
        outer.args.push_back(TrArgument(std::move(message)));
        message = std::move(outer);
    }
    qmx::ValidationMessages messages;
    messages.push_back(std::move(message));
    const std::string text = qmx::tr(messages);
    EXPECT_NE(text.find("..."), std::string::npos);
    EXPECT_LT(text.size(), 4096u);
}

TEST(Localization, LanguageFollowsTheProcessLocale)
{
    // Copied to a string because later setlocale calls may overwrite the buffer the pointer refers
    // to.
    const std::string saved = std::setlocale(LC_MESSAGES, nullptr);
    EXPECT_EQ(qmx::GetLanguage().size(), 2u);
    std::setlocale(LC_MESSAGES, "C");
    EXPECT_EQ(qmx::GetLanguage(), "en");
    // setlocale returns null and changes nothing where the locale is not installed, so the check
    // is then skipped.
    if (std::setlocale(LC_MESSAGES, "ru_RU.UTF-8")) {
        EXPECT_EQ(qmx::GetLanguage(), "ru");
    }
    if (std::setlocale(LC_MESSAGES, "en_US.UTF-8")) {
        EXPECT_EQ(qmx::GetLanguage(), "en");
    }
    std::setlocale(LC_MESSAGES, saved.c_str());
}

} // namespace
