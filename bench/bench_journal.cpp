// The event journal over a million stored events: the journal model's pages (query,
// rows and their display texts) beside the stand-in service's own query time for the same
// pages, at the top and deep down, and a search over 100,000 events.
//
// The pages reach the model as its loader hands them over (batchLoaded); the query itself
// is the same in-process call the loader makes.

#include <gui/reports_manager/events_list_model.h>
#include <gui/reports_manager/reports_actions.h>

#include <in_process_connection.h>
#include <service_core.h>
#include <stores/journal_store.h>

#include <types/services/event_storer.h>

#include <uvo/remoting/anyptr.h>
#include <uvo/remoting/connection_settings.h>
#include <uvo/remoting/remote_connection.h>
#include <uvo/rtl/objptr.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

using qmx::gui::EventsListModel;
using qmx::gui::QEventList;
using Events = uvo::types::vector_t<qmx::Event>;

constexpr std::size_t kStored = 1000000;
constexpr int kSearchEvents = 100000;

struct Journal {
    Journal()
    {
        static int argc = 1;
        static char name[] = "bench_journal";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
        const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
        product_service::ServiceState state;
        state.journal = product_service::GenerateJournal(kStored, now - 400LL * 86400, now);
        core = product_service::ServiceCore::Create(std::move(state));
        product_service::CreateInProcessConnectionFactory(core, factory.Ref());
        uvo::remoting::ConnectionSettings settings;
        settings.address = uvo::types::string8_t("in-process");
        factory->CreateRemoteRpc(uvo::utils::MakeAnyptr(settings), connection.Ref());
        connection->GetServiceLocator(locator.Ref());
        uvo::GetInterface(locator.get(), storer.Ref());
    }
    ~Journal()
    {
        storer.reset();
        locator.reset();
        if (connection)
            connection->Close();
        connection.reset();
        factory.reset();
        core->Stop();
    }

    Events Query(const qmx::QueryFilter& filter)
    {
        Events events;
        uvo::optional_t<uvo::types::string16_t> info;
        storer->Query(filter, events, info);
        return events;
    }

    std::unique_ptr<QCoreApplication> app;
    std::shared_ptr<product_service::ServiceCore> core;
    uvo::objptr_t<uvo::IRemoteConnectionFactory> factory;
    uvo::objptr_t<uvo::IRemoteConnection> connection;
    uvo::objptr_t<uvo::IServiceLocator> locator;
    uvo::objptr_t<qmx::IEventStorer> storer;
};

Journal& TheJournal()
{
    static Journal journal;
    return journal;
}

// A model showing the system audit over the entire period, with no page yet.
std::unique_ptr<EventsListModel> AuditModel()
{
    TheJournal();   // the application object first
    auto model = std::make_unique<EventsListModel>();
    model->changePeriod(0, EventsListModel::All);
    model->setEventSource(0);
    // Its own loader has no product connection here: let that answer arrive first.
    while (model->isDataLoading())
        QCoreApplication::processEvents();
    return model;
}

// One page as the model takes it: the query, the batch, the display texts of its rows.
void LoadPage(EventsListModel& model)
{
    qmx::gui::ReportsActions actions;
    model.CreateQueryObject(actions);
    auto events = QSharedPointer<Events>::create(TheJournal().Query(actions));
    const int first = model.rowCount();
    model.batchLoaded(QVariant::fromValue(QEventList{events, model.RequestId()}));
    for (int row = first; row < model.rowCount(); ++row)
        benchmark::DoNotOptimize(model.data(model.index(row), EventsListModel::event));
}

void RawPage(EventsListModel& model)
{
    qmx::gui::ReportsActions actions;
    model.CreateQueryObject(actions);
    benchmark::DoNotOptimize(TheJournal().Query(actions));
}

// Fills the model to `depth` rows without the texts (the view has scrolled past them).
void Skip(EventsListModel& model, int depth)
{
    while (model.rowCount() < depth) {
        qmx::gui::ReportsActions actions;
        model.CreateQueryObject(actions);
        auto events = QSharedPointer<Events>::create(TheJournal().Query(actions));
        model.batchLoaded(QVariant::fromValue(QEventList{events, model.RequestId()}));
    }
}

void BM_FirstPage_RawQuery(benchmark::State& state)
{
    auto model = AuditModel();
    for (auto _ : state)
        RawPage(*model);
}
BENCHMARK(BM_FirstPage_RawQuery)->Unit(benchmark::kMicrosecond);

void BM_FirstPage_Model(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto model = AuditModel();
        state.ResumeTiming();
        LoadPage(*model);
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPage_Model)->Unit(benchmark::kMicrosecond);

// A page at the given depth; every iteration is the next page below.
void BM_PageAtDepth_RawQuery(benchmark::State& state)
{
    auto model = AuditModel();
    Skip(*model, static_cast<int>(state.range(0)));
    for (auto _ : state)
        RawPage(*model);
}
BENCHMARK(BM_PageAtDepth_RawQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PageAtDepth_Model(benchmark::State& state)
{
    auto model = AuditModel();
    Skip(*model, static_cast<int>(state.range(0)));
    for (auto _ : state)
        LoadPage(*model);
    state.counters["rows"] = model->rowCount();
}
BENCHMARK(BM_PageAtDepth_Model)->Arg(10000)->Arg(100000)->Iterations(200)->Unit(benchmark::kMicrosecond);

// A search over 100,000 events (1000 pages) against the same 1000 raw queries.
void BM_Search100k_RawQueries(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto model = AuditModel();
        state.ResumeTiming();
        qmx::QueryFilter filter;
        filter.order = uvo::types::string16_t(u"EventID DESC");
        filter.limit = 100;
        std::int64_t below = 0;
        for (int page = 0; page < kSearchEvents / 100; ++page) {
            filter.conditions.clear();
            if (below > 0)
                filter.AddCondition(qmx::QueryCondition("EventId", "<", uvo::types::variant_t(below)));
            const Events events = TheJournal().Query(filter);
            below = static_cast<std::int64_t>(events.back().id);
        }
    }
}
BENCHMARK(BM_Search100k_RawQueries)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Search100k_Model(benchmark::State& state)
{
    std::int64_t rows = 0;
    TheJournal();
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<EventsListModel>();
        model->changePeriod(0, EventsListModel::All);
        model->setSearchString("threat");
        model->setEventSource(0);
        while (model->isDataLoading())
            QCoreApplication::processEvents();
        state.ResumeTiming();
        qmx::QueryFilter filter;
        filter.order = uvo::types::string16_t(u"EventID DESC");
        filter.limit = 100;
        std::int64_t below = 0;
        for (int page = 0; page < kSearchEvents / 100; ++page) {
            filter.conditions.clear();
            if (below > 0)
                filter.AddCondition(qmx::QueryCondition("EventId", "<", uvo::types::variant_t(below)));
            auto events = QSharedPointer<Events>::create(TheJournal().Query(filter));
            below = static_cast<std::int64_t>(events->back().id);
            model->batchLoaded(QVariant::fromValue(QEventList{events, model->RequestId()}));
        }
        rows = model->rowCount();
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["matches"] = static_cast<double>(rows);
}
BENCHMARK(BM_Search100k_Model)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
