// The settings tools' one check of a framework call: each failure is the check error of the
// caller's own source and line, with the code the call or the locator gave.

#include <qmx_common/tools/checked_calls.h>

#include <loader_objects.h>
#include <recording_tracer.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using qmx::tools::CheckedCalls;

constexpr CheckedCalls kJsonCalls{"qmx_common/settings_json", 96};
constexpr CheckedCalls kToolsCalls{"qmx_common/settings_tools", 610};

// Answers success for every interface and hands out nothing.
class EmptyHandedLocator : public zolm_test::StackObject<uvo::IServiceLocator> {
public:
    result_t GetInterface(uvo::iid_t, std::uint32_t, void**) override { return uvo::sOk; }
};

struct Failure {
    std::string file;
    int line = 0;
    result_t code = 0;
};

Failure FailureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const uvo::CheckResultFailedException& e) {
        return {e.GetFile(), e.GetLine(), e.GetResult()};
    }
    ADD_FAILURE() << "no check error";
    return {};
}

TEST(CheckedCalls, FailuresQuoteTheCallersSourceAndLineWithTheCode)
{
    uvo_test::RecordingTracer tracer;
    zolm_test::Locator withTracer;
    withTracer.tracer = &tracer;
    zolm_test::Locator withoutTracer;
    EmptyHandedLocator emptyHanded;
    struct Case {
        const char* what;
        const CheckedCalls& calls;
        std::function<void(const CheckedCalls&)> call;
        result_t code;
    };
    const Case cases[] = {
        {"failed call", kJsonCalls, [](const CheckedCalls& c) { c.Check(uvo::errors::eNotFound); }, uvo::errors::eNotFound},
        {"failed call, the other tool", kToolsCalls, [](const CheckedCalls& c) { c.Check(uvo::errors::eNotFound); },
         uvo::errors::eNotFound},
        {"no locator", kToolsCalls, [](const CheckedCalls& c) { c.Fetch<uvo::ITracer>(nullptr); },
         uvo::errors::eInvalidArgument},
        {"refused service", kJsonCalls, [&](const CheckedCalls& c) { c.Fetch<uvo::ITracer>(&withoutTracer); },
         zolm_test::kLocatorFailure},
        {"success without a service", kToolsCalls, [&](const CheckedCalls& c) { c.Fetch<uvo::ITracer>(&emptyHanded); },
         uvo::errors::eUnexpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Failure failure = FailureOf([&] { c.call(c.calls); });
        EXPECT_EQ(failure.file, &c.calls == &kJsonCalls ? "qmx_common/settings_json" : "qmx_common/settings_tools");
        EXPECT_EQ(failure.line, &c.calls == &kJsonCalls ? 96 : 610);
        EXPECT_EQ(failure.code, c.code);
    }
    EXPECT_EQ(tracer.Refs(), 0) << "nothing was handed out";
}

TEST(CheckedCalls, SuccessesPassAndTheServiceIsHandedOverWithItsReference)
{
    uvo_test::RecordingTracer tracer;
    zolm_test::Locator locator;
    locator.tracer = &tracer;
    EXPECT_NO_THROW(kJsonCalls.Check(uvo::sOk));
    EXPECT_NO_THROW(kJsonCalls.Check(1));
    {
        const uvo::objptr_t<uvo::ITracer> service = kToolsCalls.Fetch<uvo::ITracer>(&locator);
        EXPECT_EQ(service.get(), &tracer);
        EXPECT_EQ(tracer.Refs(), 1);
    }
    EXPECT_EQ(tracer.Refs(), 0);
}

} // namespace
