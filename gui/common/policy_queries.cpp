/*
 * Asks the service about policy through interfaces looked up anew for each call, so no answer is
 * cached. The task rights query turns exceptions into a result code, while the three policy
 * questions share QueryPolicy and let its exceptions through to the caller.
 */
#include <gui/common/policy_queries.h>

#include <gui/common/remote_locator.h>

#include <types/services/policy_provider.h>

namespace qmx {
namespace gui {

namespace policy {

namespace {

constexpr char kSourceFile[] = "gui/common/policy_queries.cpp";
constexpr int kNoConnectionLine = 19;

constexpr char kIsUserManageTasksAllowedSignature[] = "result_t qmx::gui::policy::IsUserManageTasksAllowed(bool&, bool&)";
constexpr char kIsUnderPolicySignature[] = "bool qmx::gui::policy::IsUnderPolicy()";
constexpr char kIsWunUnderPolicySignature[] = "bool qmx::gui::policy::IsWUNUnderPolicy()";
constexpr char kGetPolicyTypeSignature[] = "qmx::QmxPolicy::PolicyType qmx::gui::policy::GetPolicyType()";

// The policy query with a record of its own; the record is built and dropped each time.
result_t QueryPolicy(qmx::QmxPolicy::PolicyType& policyType)
{
    // Looked up before the record is made, so without an application object this throws and
    // policyType keeps the caller's value.
    const uvo::objptr_t<qmx::IPolicyManager> manager =
        RemoteInterface<qmx::IPolicyManager>(kSourceFile, kNoConnectionLine);
    qmx::QmxPolicy policy;
    const result_t result = manager->GetPolicy(policy);
    // Copied whatever the result, so callers check the result before they use the type.
    policyType = policy.policyType;
    return result;
}

} // namespace

result_t IsUserManageTasksAllowed(bool& allowUserManageLocalTasks, bool& allowUserManageGroupTasks)
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail)
        << kIsUserManageTasksAllowedSignature << "(..., ...)";
    try {
        // Without the application object, as without a connection: the query fails.
        const uvo::objptr_t<qmx::IPolicyProvider> provider =
            RemoteInterface<qmx::IPolicyProvider>(kSourceFile, kNoConnectionLine);
        // Returns before the outputs are touched: a caller that preset both to false still reads
        // false.
        if (!provider)
            return uvo::errors::eUnspecified;
        return provider->GetTaskManagementRights(allowUserManageLocalTasks, allowUserManageGroupTasks);
    } catch (...) {
        return uvo::errors::eUnspecified;
    }
}

bool IsUnderPolicy()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kIsUnderPolicySignature << "()";
    qmx::QmxPolicy::PolicyType policyType = 0;
    // Only uvo::sOk counts; any other code answers false.
    return QueryPolicy(policyType) == uvo::sOk;
}

bool IsWUNUnderPolicy()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kIsWunUnderPolicySignature << "()";
    return IsUnderPolicy();
}

qmx::QmxPolicy::PolicyType GetPolicyType()
{
    UVO_TRACE(GetTracer(), uvo::trace_level::detail) << kGetPolicyTypeSignature << "()";
    qmx::QmxPolicy::PolicyType policyType = 0;
    // The type is dropped on any other result, so 0 can mean a failed query as well as a policy
    // whose type is 0.
    return QueryPolicy(policyType) == uvo::sOk ? policyType : 0;
}

} // namespace policy
} // namespace gui
} // namespace qmx
