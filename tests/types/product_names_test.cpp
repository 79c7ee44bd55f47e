/*
 * Checks the constants for task types, task names and role groups: their exact spelling, that they
 * can be used before main starts, and that equal texts in two namespaces remain distinct objects.
 */
#include <types/product_names.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmx::types {
namespace {

// Built during start-up, as the views' own tables of task types are: the constants must
// already be complete here.
const std::vector<uvo::types::string16_t> kBuiltAtStartUp = {task_types::kODS, task_types::kXdrVeluConnector,
                                                             task_names::kScanMyComputer};
// The order in which globals of different source files are initialised is not fixed, so a constant
// filled in at run time elsewhere could still be empty when copied here.
const std::string kGroupAtStartUp = role_groups::kAdmins;

TEST(ProductNames, ConstantsAreCompleteDuringStartUp)
{
    ASSERT_EQ(kBuiltAtStartUp.size(), 3u);
    EXPECT_EQ(kBuiltAtStartUp[0], u"ODS");
    EXPECT_EQ(kBuiltAtStartUp[1], u"xdr_velu_connector");
    EXPECT_EQ(kBuiltAtStartUp[2], u"Scan_My_Computer");
    EXPECT_EQ(kGroupAtStartUp, "zolmadmin");
}

TEST(ProductNames, SharedTextsAreSeparateConstants)
{
    // Compares addresses, not texts: the two constants are separate objects although the next
    // check finds them equal.
    EXPECT_NE(&task_names::kBackup, &task_types::kBackup);
    EXPECT_EQ(task_names::kBackup, task_types::kBackup);
    EXPECT_EQ(task_names::kRollback, task_types::kRollback);
    EXPECT_EQ(task_names::kUpdate, task_types::kUpdate);
    EXPECT_EQ(task_names::kVELUEDR, task_types::kVELUEDR);
}

TEST(ProductNames, NamesMatchOnlyExactly)
{
    EXPECT_FALSE(task_names::kScanMyComputer == u"scan_my_computer");
    // The trailing space matters, as no trimming takes place.
    EXPECT_FALSE(task_names::kScanMyComputer == u"Scan_My_Computer ");
    EXPECT_EQ(kProductInstanceId.size(), 36u);
    const std::vector<std::string> groups = {role_groups::kAdmins, role_groups::kUsers, role_groups::kAuditors,
                                             role_groups::kDenied};
    EXPECT_EQ(groups, (std::vector<std::string>{"zolmadmin", "zolmuser", "zolmaudit", "nozolm"}));
}

} // namespace
} // namespace qmx::types
