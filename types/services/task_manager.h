#pragma once
// The service's task manager. Slots are positions; unnamed slots answer 0x80000043.
//
// The trailing optional argument of several operations is the service's; this program
// always passes it absent.

#include <types/services/service_ids.h>
#include <types/task_info.h>

#include <uvo/object.h>
#include <uvo/optional.h>
#include <uvo/result.h>
#include <uvo/types/string.h>
#include <uvo/types/vector.h>
#include <uvo/util/rtl_impl/anyptr_helpers.h>

namespace qmx {

using TaskCallExtra = uvo::optional_t<StatisticOrigin>;

struct IQmxTaskManager : uvo::IObject {
    UVO_DECLARE_IID(service_ids::kQmxTaskManager);
    // Only the tasks the calling user may see.
    virtual result_t GetTaskList(uvo::types::vector_t<core::TaskInfo>& tasks, const TaskCallExtra* extra = nullptr) = 0;
    virtual result_t Reserved4() = 0;
    virtual result_t Reserved5() = 0;
    virtual result_t Reserved6() = 0;
    virtual result_t Reserved7() = 0;
    virtual result_t Reserved8() = 0;
    virtual result_t Reserved9() = 0;
    virtual result_t Reserved10() = 0;
    virtual result_t GetSchedule(const uvo::types::string16_t& taskName, core::TaskSchedule& schedule) = 0;
    virtual result_t Reserved12() = 0;
    // By task id in decimal or by task name.
    virtual result_t StartTask(const uvo::types::string16_t& taskIdOrName, const TaskCallExtra* extra = nullptr) = 0;
    virtual result_t StopTask(const uvo::types::string16_t& taskIdOrName, const TaskCallExtra* extra = nullptr) = 0;
    virtual result_t Reserved15() = 0;
    virtual result_t DeleteTask(const uvo::types::string16_t& taskName, const TaskCallExtra* extra = nullptr) = 0;
    virtual result_t Reserved17() = 0;
    virtual result_t Reserved18() = 0;
    virtual result_t PauseTask(const uvo::types::string16_t& taskIdOrName, const TaskCallExtra* extra = nullptr) = 0;
    virtual result_t ResumeTask(const uvo::types::string16_t& taskIdOrName, const TaskCallExtra* extra = nullptr) = 0;
    virtual result_t Reserved21() = 0;
    // `statistic` holds a qmx::OxsStatistic.
    virtual result_t GetStatistic(const uvo::types::string16_t& taskName, uvo::any_struct_t& statistic,
                                  const TaskCallExtra* extra = nullptr) = 0;
    // Each entry holds a qmx::OxsStatistic.
    virtual result_t GetStatistics(uvo::types::vector_t<uvo::any_struct_t>& statistics,
                                   const TaskCallExtra* extra = nullptr) = 0;
    // All on-demand scans together.
    virtual result_t GetOdsStatistics(ScanStatistic& statistic) = 0;
    virtual result_t DeleteStatistic(const OxsStatistic& statistic) = 0;

protected:
    ~IQmxTaskManager() = default;
};

} // namespace qmx
