/*
 * Carries task control, schedules and statistics. In the proxy each supported method encodes its
 * arguments, sends them under its operation name and decodes the reply; the stub of that name does
 * the reverse around the service's own method. The five commands that take a task name and return
 * only a result share Command at the client and ServeCommand at the server. The optional extra
 * argument goes through EncodeExtra and DecodeExtra, which must agree on its members. List replies
 * are built in full before they replace the caller's list.
 */
#pragma once
// qmx::IQmxTaskManager on the wire. The trailing optional argument travels when present.

#include "bindings/binding.h"
#include "codec/task_codec.h"
#include "codec/value_codec.h"

#include <service_contract/operations.h>

#include <types/services/task_manager.h>

namespace uvo {
namespace remoting {
namespace bindings {

struct TaskManagerBinding {
    using Interface = qmx::IQmxTaskManager;
    static constexpr char kName[] = "IQmxTaskManager";

    using op = service_contract::TaskManagerOperations;
    // The statistic member has three uses: the reply of GetStatistic, the reply of
    // GetOdsStatistics and the argument of DeleteStatistic. Each has its own pair of codec
    // functions, so the operation decides how the member is read.
    struct key {
        static constexpr char kTask[] = "task";
        static constexpr char kTasks[] = "tasks";
        static constexpr char kSchedule[] = "schedule";
        static constexpr char kStatistic[] = "statistic";
        static constexpr char kStatistics[] = "statistics";
        static constexpr char kExtra[] = "extra";
    };

    // There are two ways to have no extra, a null pointer and a pointer to an empty value. Both
    // leave the member out, and the service then receives null in both cases, so it cannot tell
    // them apart.
    static void EncodeExtra(Json::Value& arguments, const qmx::TaskCallExtra* extra)
    {
        if (extra && *extra) {
            Json::Value origin(Json::objectValue);
            // The explicit conversion stores the number as an unsigned 64-bit value, so large
            // numbers are not narrowed on the way.
            origin["number"] = Json::UInt64((*extra)->number);
            origin["text"] = codec::EncodeString16((*extra)->text);
            arguments[key::kExtra] = std::move(origin);
        }
    }

    // The counterpart of EncodeExtra: a missing member gives an empty value, which the stubs turn
    // back into a null pointer.
    static qmx::TaskCallExtra DecodeExtra(const Json::Value& arguments)
    {
        qmx::TaskCallExtra extra;
        if (const Json::Value* origin = codec::OptionalMember(arguments, key::kExtra)) {
            codec::RequireObject(*origin, key::kExtra);
            qmx::StatisticOrigin decoded;
            // The number falls back to 0 when it is missing, while the text is required once an
            // extra is there at all.
            decoded.number = codec::ReadUInt64(*origin, "number", 0);
            decoded.text = codec::DecodeString16(codec::Member(*origin, "text"), "text");
            extra = std::move(decoded);
        }
        return extra;
    }

    class Proxy final : public ProxyBase<Interface> {
    public:
        using ProxyBase::ProxyBase;

        result_t GetTaskList(types::vector_t<qmx::core::TaskInfo>& tasks, const qmx::TaskCallExtra* extra) override
        {
            return Call(
                op::kGetTaskList, [&](Json::Value& arguments) { EncodeExtra(arguments, extra); },
                [&](const Json::Value& outputs) {
                    // Filled apart from the caller's list, so an item that cannot be decoded
                    // leaves that list unchanged. On success the old contents are replaced, not
                    // added to.
                    types::vector_t<qmx::core::TaskInfo> decoded;
                    for (const Json::Value& item : codec::RequireArray(codec::Member(outputs, key::kTasks), key::kTasks))
                        decoded.push_back(codec::DecodeTaskInfo(item));
                    tasks = std::move(decoded);
                });
        }
        // The reserved methods, here and further down, answer at the client without sending
        // anything. To carry one, give it a real body here and an entry in kStubs; either one
        // alone is not enough.
        result_t Reserved4() override { return errors::eNotImplemented; }
        result_t Reserved5() override { return errors::eNotImplemented; }
        result_t Reserved6() override { return errors::eNotImplemented; }
        result_t Reserved7() override { return errors::eNotImplemented; }
        result_t Reserved8() override { return errors::eNotImplemented; }
        result_t Reserved9() override { return errors::eNotImplemented; }
        result_t Reserved10() override { return errors::eNotImplemented; }
        result_t GetSchedule(const types::string16_t& taskName, qmx::core::TaskSchedule& schedule) override
        {
            return Call(
                op::kGetSchedule, [&](Json::Value& arguments) { arguments[key::kTask] = codec::EncodeString16(taskName); },
                [&](const Json::Value& outputs) {
                    // The schedule is decoded completely before it is assigned, so an error in the
                    // reply leaves the caller's copy alone.
                    schedule = codec::DecodeTaskSchedule(codec::Member(outputs, key::kSchedule));
                });
        }
        result_t Reserved12() override { return errors::eNotImplemented; }
        // This and the other four commands differ only in the operation name, which must be the
        // one their ServeCommand entry in kStubs is listed under.
        result_t StartTask(const types::string16_t& task, const qmx::TaskCallExtra* extra) override
        {
            return Command(op::kStartTask, task, extra);
        }
        result_t StopTask(const types::string16_t& task, const qmx::TaskCallExtra* extra) override
        {
            return Command(op::kStopTask, task, extra);
        }
        result_t Reserved15() override { return errors::eNotImplemented; }
        result_t DeleteTask(const types::string16_t& task, const qmx::TaskCallExtra* extra) override
        {
            return Command(op::kDeleteTask, task, extra);
        }
        result_t Reserved17() override { return errors::eNotImplemented; }
        result_t Reserved18() override { return errors::eNotImplemented; }
        result_t PauseTask(const types::string16_t& task, const qmx::TaskCallExtra* extra) override
        {
            return Command(op::kPauseTask, task, extra);
        }
        result_t ResumeTask(const types::string16_t& task, const qmx::TaskCallExtra* extra) override
        {
            return Command(op::kResumeTask, task, extra);
        }
        result_t Reserved21() override { return errors::eNotImplemented; }
        result_t GetStatistic(const types::string16_t& taskName, any_struct_t& statistic,
                              const qmx::TaskCallExtra* extra) override
        {
            return Call(
                op::kGetStatistic,
                [&](Json::Value& arguments) {
                    arguments[key::kTask] = codec::EncodeString16(taskName);
                    EncodeExtra(arguments, extra);
                },
                [&](const Json::Value& outputs) {
                    // any_struct_t does not tell the reader which statistic to expect, so the
                    // Described codec is used at both ends, for single statistics and for lists of
                    // them.
                    statistic = codec::DecodeDescribed(codec::Member(outputs, key::kStatistic));
                });
        }
        result_t GetStatistics(types::vector_t<any_struct_t>& statistics, const qmx::TaskCallExtra* extra) override
        {
            return Call(
                op::kGetStatistics, [&](Json::Value& arguments) { EncodeExtra(arguments, extra); },
                [&](const Json::Value& outputs) {
                    types::vector_t<any_struct_t> decoded;
                    for (const Json::Value& item :
                         codec::RequireArray(codec::Member(outputs, key::kStatistics), key::kStatistics))
                        decoded.push_back(codec::DecodeDescribed(item));
                    statistics = std::move(decoded);
                });
        }
        result_t GetOdsStatistics(qmx::ScanStatistic& statistic) override
        {
            // The type is fixed here, so the ScanStatistic codec is used instead of the Described
            // one, under the same member name as in GetStatistic.
            return Call(op::kGetOdsStatistics, kNoArguments, [&](const Json::Value& outputs) {
                statistic = codec::DecodeScanStatistic(codec::Member(outputs, key::kStatistic));
            });
        }
        result_t DeleteStatistic(const qmx::OxsStatistic& statistic) override
        {
            // The statistic travels towards the service here, as an OxsStatistic, and the reply
            // carries nothing but the result.
            return Call(
                op::kDeleteStatistic,
                [&](Json::Value& arguments) { arguments[key::kStatistic] = codec::EncodeOxsStatistic(statistic); },
                kNoOutputs);
        }

    private:
        // Sends the task name and, when there is one, the extra. With kNoOutputs the result code
        // is the whole answer.
        result_t Command(const char* operation, const types::string16_t& task, const qmx::TaskCallExtra* extra)
        {
            return Call(
                operation,
                [&](Json::Value& arguments) {
                    arguments[key::kTask] = codec::EncodeString16(task);
                    EncodeExtra(arguments, extra);
                },
                kNoOutputs);
        }
    };

    // Reads the required task name for the stubs that need one, under the key the proxy writes it
    // with.
    static types::string16_t TaskArgument(const StubCall& call)
    {
        return codec::DecodeString16(codec::Member(call.arguments, key::kTask), key::kTask);
    }

    // The service method is a template parameter, which gives each command a plain function for
    // the constexpr table. GetStatistic also takes a name and an extra, but has an output between
    // them, so it cannot use this and has its own stub.
    template <result_t (Interface::*Command)(const types::string16_t&, const qmx::TaskCallExtra*)>
    static result_t ServeCommand(Interface& object, StubCall& call)
    {
        const types::string16_t task = TaskArgument(call);
        const qmx::TaskCallExtra extra = DecodeExtra(call.arguments);
        // The pointer refers to a local variable and is good only for the length of this call. An
        // empty extra is passed as null, as if the client had given none.
        return (object.*Command)(task, extra ? &extra : nullptr);
    }

    static constexpr Stub<Interface> kStubs[] = {
        {op::kGetTaskList,
         [](Interface& object, StubCall& call) {
             const qmx::TaskCallExtra extra = DecodeExtra(call.arguments);
             types::vector_t<qmx::core::TaskInfo> tasks;
             const result_t result = object.GetTaskList(tasks, extra ? &extra : nullptr);
             if (UVO_SUCCEEDED(result)) {
                 // Made even when there are no tasks, so the reply holds an empty array; the proxy
                 // takes a missing member as an error, not as an empty list.
                 Json::Value list(Json::arrayValue);
                 for (const auto& task : tasks)
                     list.append(codec::EncodeTaskInfo(task));
                 call.outputs[key::kTasks] = std::move(list);
             }
             return result;
         }},
        {op::kGetSchedule,
         [](Interface& object, StubCall& call) {
             qmx::core::TaskSchedule schedule;
             // The name is decoded while the arguments are prepared, so a bad one stops the call
             // before the service is reached. This operation takes no extra.
             const result_t result = object.GetSchedule(TaskArgument(call), schedule);
             if (UVO_SUCCEEDED(result))
                 call.outputs[key::kSchedule] = codec::EncodeTaskSchedule(schedule);
             return result;
         }},
        {op::kStartTask, &ServeCommand<&Interface::StartTask>},
        {op::kStopTask, &ServeCommand<&Interface::StopTask>},
        {op::kDeleteTask, &ServeCommand<&Interface::DeleteTask>},
        {op::kPauseTask, &ServeCommand<&Interface::PauseTask>},
        {op::kResumeTask, &ServeCommand<&Interface::ResumeTask>},
        {op::kGetStatistic,
         [](Interface& object, StubCall& call) {
             const qmx::TaskCallExtra extra = DecodeExtra(call.arguments);
             any_struct_t statistic;
             const result_t result = object.GetStatistic(TaskArgument(call), statistic, extra ? &extra : nullptr);
             // A failed call sends no statistic, since the local one may never have been filled.
             if (UVO_SUCCEEDED(result))
                 call.outputs[key::kStatistic] = codec::EncodeDescribed(statistic);
             return result;
         }},
        {op::kGetStatistics,
         [](Interface& object, StubCall& call) {
             const qmx::TaskCallExtra extra = DecodeExtra(call.arguments);
             types::vector_t<any_struct_t> statistics;
             const result_t result = object.GetStatistics(statistics, extra ? &extra : nullptr);
             if (UVO_SUCCEEDED(result)) {
                 // As with the task list, no statistics means an empty array, and a failure means
                 // no member at all.
                 Json::Value list(Json::arrayValue);
                 for (const auto& statistic : statistics)
                     list.append(codec::EncodeDescribed(statistic));
                 call.outputs[key::kStatistics] = std::move(list);
             }
             return result;
         }},
        {op::kGetOdsStatistics,
         [](Interface& object, StubCall& call) {
             qmx::ScanStatistic statistic;
             const result_t result = object.GetOdsStatistics(statistic);
             if (UVO_SUCCEEDED(result))
                 call.outputs[key::kStatistic] = codec::EncodeScanStatistic(statistic);
             return result;
         }},
        {op::kDeleteStatistic,
         [](Interface& object, StubCall& call) {
             // The decoded statistic is a temporary that lives until the service's method returns.
             // There is nothing to put into the outputs, so the result is returned directly.
             return object.DeleteStatistic(codec::DecodeOxsStatistic(codec::Member(call.arguments, key::kStatistic)));
         }},
    };
};

} // namespace bindings
} // namespace remoting
} // namespace uvo
