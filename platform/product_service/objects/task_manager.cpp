/*
 * Lists, controls and reports on the core's tasks for a session. Each implemented operation enters
 * through Serve and then works on the core's task store. Start, stop, pause and resume also go
 * through Command, which applies the access rule to the task in question before the store acts.
 * Lists are built aside and handed over whole.
 */
#include "objects/service_object.h"

#include <types/services/task_manager.h>

#include <types/task_descriptors.h>

namespace product_service {

namespace {

using uvo::types::string16_t;

class TaskManager final : public ServiceObject<qmx::IQmxTaskManager, service_contract::TaskManagerOperations> {
public:
    using ServiceObject::ServiceObject;

    result_t GetTaskList(uvo::types::vector_t<qmx::core::TaskInfo>& tasks, const qmx::TaskCallExtra*) override
    {
        return Serve(op::kGetTaskList, [&] {
            // Filled locally and moved to the output at the end, so an exception on the way, such
            // as running out of memory, leaves the caller's list as it was.
            uvo::types::vector_t<qmx::core::TaskInfo> list;
            // Entries are moved out of what VisibleTasks returns, so it must give a list of its
            // own and not a reference to the store's.
            for (auto& task : core().tasks().VisibleTasks())
                list.push_back(std::move(task));
            tasks = std::move(list);
            return uvo::sOk;
        });
    }
    result_t Reserved4() override { return uvo::errors::eNotImplemented; }
    result_t Reserved5() override { return uvo::errors::eNotImplemented; }
    result_t Reserved6() override { return uvo::errors::eNotImplemented; }
    result_t Reserved7() override { return uvo::errors::eNotImplemented; }
    result_t Reserved8() override { return uvo::errors::eNotImplemented; }
    result_t Reserved9() override { return uvo::errors::eNotImplemented; }
    result_t Reserved10() override { return uvo::errors::eNotImplemented; }
    result_t GetSchedule(const string16_t& taskName, qmx::core::TaskSchedule& schedule) override
    {
        return Serve(op::kGetSchedule, [&] { return core().tasks().Schedule(taskName, schedule); });
    }
    result_t Reserved12() override { return uvo::errors::eNotImplemented; }
    result_t StartTask(const string16_t& task, const qmx::TaskCallExtra*) override
    {
        return Serve(op::kStartTask, [&] {
            // The store call is passed as a lambda, so Command can refuse before Start is reached.
            // Stop, pause and resume work the same way, each with its own command value for the
            // rule.
            return Command(task, access::TaskCommand::Start, [&] { return core().tasks().Start(task); });
        });
    }
    result_t StopTask(const string16_t& task, const qmx::TaskCallExtra*) override
    {
        return Serve(op::kStopTask, [&] {
            return Command(task, access::TaskCommand::Stop, [&] { return core().tasks().Stop(task); });
        });
    }
    result_t Reserved15() override { return uvo::errors::eNotImplemented; }
    result_t DeleteTask(const string16_t& task, const qmx::TaskCallExtra*) override
    {
        return Serve(op::kDeleteTask, [&] { return core().tasks().Delete(task); });
    }
    result_t Reserved17() override { return uvo::errors::eNotImplemented; }
    result_t Reserved18() override { return uvo::errors::eNotImplemented; }
    result_t PauseTask(const string16_t& task, const qmx::TaskCallExtra*) override
    {
        return Serve(op::kPauseTask, [&] {
            return Command(task, access::TaskCommand::Pause, [&] { return core().tasks().Pause(task); });
        });
    }
    result_t ResumeTask(const string16_t& task, const qmx::TaskCallExtra*) override
    {
        return Serve(op::kResumeTask, [&] {
            return Command(task, access::TaskCommand::Resume, [&] { return core().tasks().Resume(task); });
        });
    }
    result_t Reserved21() override { return uvo::errors::eNotImplemented; }
    result_t GetStatistic(const string16_t& taskName, uvo::any_struct_t& statistic, const qmx::TaskCallExtra*) override
    {
        return Serve(op::kGetStatistic, [&] {
            qmx::OxsStatistic found;
            const result_t result = core().tasks().Statistic(taskName, found);
            // The typed statistic is wrapped in the described form only on success; otherwise the
            // output keeps its earlier content, and the store's code is returned either way.
            if (UVO_SUCCEEDED(result))
                statistic = qmx::MakeDescribed(found);
            return result;
        });
    }
    result_t GetStatistics(uvo::types::vector_t<uvo::any_struct_t>& statistics, const qmx::TaskCallExtra*) override
    {
        return Serve(op::kGetStatistics, [&] {
            uvo::types::vector_t<uvo::any_struct_t> list;
            // Moved from as in GetTaskList, with the same demand on StatisticEntries: the entries
            // must not be the store's own.
            for (auto& entry : core().tasks().StatisticEntries())
                list.push_back(std::move(entry));
            statistics = std::move(list);
            return uvo::sOk;
        });
    }
    result_t GetOdsStatistics(qmx::ScanStatistic& statistic) override
    {
        return Serve(op::kGetOdsStatistics, [&] {
            statistic = core().tasks().OdsStatistics();
            return uvo::sOk;
        });
    }
    result_t DeleteStatistic(const qmx::OxsStatistic& statistic) override
    {
        return Serve(op::kDeleteStatistic, [&] { return core().tasks().DeleteStatistic(statistic); });
    }

private:
    // A task the caller cannot see is the store's to answer (0x80000045 too).
    template <class Run>
    result_t Command(const string16_t& taskIdOrName, access::TaskCommand command, Run&& run)
    {
        qmx::core::TaskInfo task;
        // The rule needs the task's record, not just the text the caller sent, which may be an id
        // or a name. For a Stop, for example, the record is looked up, then weighed with the
        // caller's role and user id, and a refusal returns without tasks().Stop being called. When
        // Describe finds nothing there is no record to check, and run goes ahead so that the store
        // gives the answer.
        if (core().tasks().Describe(taskIdOrName, task)) {
            const result_t allowed = access::CheckTaskCommand(session().Role(), session().client().uid, command, task);
            if (UVO_FAILED(allowed))
                return allowed;
        }
        // The original text is used again by the lambda, not the record found above, so the store
        // resolves the task itself.
        return run();
    }
};

} // namespace

result_t CreateTaskManager(ServiceSession& session, void** object)
{
    return MakeServiceObject<TaskManager>(session, object);
}

} // namespace product_service
