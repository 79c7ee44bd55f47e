/*
 * Checks the lookup from a task type number to its display name, which is written into a string
 * the caller passes in. With no translation loaded, the expected name is the text id itself.
 * Numbers outside the table must leave the caller's string untouched.
 */
#include <types/predefined_task_names.h>

#include <gtest/gtest.h>

#include <QString>

#include <limits>

namespace {

using qmx::gui::GetLocalizedTaskTypeName;

TEST(PredefinedTaskNames, BuiltInTasksGetTheirTextIdsWithoutATranslation)
{
    struct Case {
        unsigned long id;
        const char* textId;
    };
    // The numbering has gaps at 5, 8, 9 and 19, so a name cannot be found by its position in this
    // list.
    const Case cases[] = {
        {1, "reports-File Threat Protection"},       {2, "reports-Scan my computer"},
        {3, "reports-Custom scan"},                  {4, "reports-Critical areas scan"},
        {6, "reports-Update"},                       {7, "reports-Update rollback"},
        {10, "reports-Storage"},                     {11, "reports-File Integrity Monitoring"},
        {12, "reports-Firewall Management"},         {13, "reports-Tressa-Lock"},
        {14, "reports-Web Threat Protection"},       {15, "reports-Device Control"},
        {16, "reports-Removable Drives Monitoring"}, {17, "reports-Network Threat Protection"},
        {18, "reports-Scan docker containers"},      {20, "reports-Behavior Detection"},
        {21, "reports-Application Control"},
    };
    for (const Case& c : cases) {
        QString name;
        GetLocalizedTaskTypeName(c.id, name);
        EXPECT_EQ(name, QString::fromLatin1(c.textId)) << c.id;
    }
}

TEST(PredefinedTaskNames, OtherIdsLeaveTheNameAsItWas)
{
    // Covers the gaps in the table, both neighbours of its range and the largest possible value.
    for (unsigned long id : {0ul, 5ul, 8ul, 9ul, 19ul, 22ul, std::numeric_limits<unsigned long>::max()}) {
        QString empty;
        GetLocalizedTaskTypeName(id, empty);
        // isNull is stricter than isEmpty: assigning "" would make the string empty but no longer
        // null, and so be noticed.
        EXPECT_TRUE(empty.isNull()) << id;
        QString kept = QStringLiteral("service name");
        GetLocalizedTaskTypeName(id, kept);
        EXPECT_EQ(kept, QStringLiteral("service name")) << id;
    }
}

} // namespace
