// Pages through the service's journal 100 rows at a time, newest first, and checks that
// every event of a flood is stored exactly once: first with bare queries, then through the
// reports page's own model (the scan tasks' source over the entire period), its queries,
// rows and display texts, as the page's loader hands it each page.
//
//   zolm-soak-journal ADDRESS FIRST_DATE COUNT
//
// The flood's events carry the dates FIRST_DATE .. FIRST_DATE + COUNT - 1, one each, and
// the scan tasks' task type. Prints the time to the first page and to all pages of each
// pass; exits 1 when a flooded event is missing or repeated in either.

#include <stand_in_support.h>

#include <gui/reports_manager/events_list_model.h>
#include <gui/reports_manager/reports_actions.h>

#include <types/product_constants.h>
#include <types/query_filter.h>
#include <types/services/event_storer.h>

#include "remoting.h"

#include <QCoreApplication>
#include <QTranslator>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Which flooded events a pass saw, by their dates.
struct Tally {
    Tally(std::int64_t first, std::int64_t count) : firstDate(first), seen(static_cast<std::size_t>(count), 0) {}
    void Add(const qmx::Event& event)
    {
        ++rows;
        const std::int64_t index = event.date - firstDate;
        if (index < 0 || index >= static_cast<std::int64_t>(seen.size()))
            return;
        if (seen[static_cast<std::size_t>(index)]++)
            ++repeated;
    }
    std::int64_t Missing() const { return std::count(seen.begin(), seen.end(), 0); }
    bool Whole() const { return Missing() == 0 && repeated == 0; }

    std::int64_t firstDate;
    std::vector<std::uint8_t> seen;
    std::uint64_t rows = 0;
    std::uint64_t repeated = 0;
};

// The reports page's model over the scan tasks for the entire period, paged to its end. Each
// page is what the model's loader would send and hand back; every row's texts are made, as
// the table's cells ask for them.
// "reports-Scan tasks": by task type, the flood's among them.
constexpr std::uint64_t kScanTasksSource = 11;

bool PageThroughTheReportsModel(qmx::IEventStorer& storer, Tally& tally)
{
    using qmx::gui::EventsListModel;
    using Events = uvo::types::vector_t<qmx::Event>;
    EventsListModel model;
    model.changePeriod(0, EventsListModel::All);
    // Without the program the model's own loader has no connection: its answer comes first.
    while (model.isDataLoading())
        QCoreApplication::processEvents();
    double firstPageMs = 0;
    const auto start = Clock::now();
    model.setEventSource(kScanTasksSource);
    for (int page = 0;; ++page) {
        if (page > 0) {
            if (!model.hasMoreData())
                break;
            model.needMoreData();
        }
        while (model.isDataLoading())
            QCoreApplication::processEvents();
        qmx::gui::ReportsActions actions;
        if (!model.CreateQueryObject(actions)) {
            std::cerr << "the reports model makes no query\n";
            return false;
        }
        auto events = QSharedPointer<Events>::create();
        uvo::optional_t<uvo::types::string16_t> info;
        const result_t result = storer.Query(actions, *events, info);
        if (UVO_FAILED(result)) {
            std::cerr << "the reports model's query of page " << page << " failed: 0x" << std::hex << result << "\n";
            return false;
        }
        const int first = model.rowCount();
        model.batchLoaded(QVariant::fromValue(qmx::gui::QEventList{events, model.RequestId()}));
        for (int row = first; row < model.rowCount(); ++row) {
            model.data(model.index(row), EventsListModel::event);
            tally.Add(model.EventAt(row));
        }
        if (page == 0)
            firstPageMs = Ms(Clock::now() - start);
        if (model.rowCount() == first && model.hasMoreData()) {
            std::cerr << "the reports model took no rows of page " << page << "\n";
            return false;
        }
    }
    std::cout << "reports model (scan tasks, entire period): rows " << model.rowCount() << ", first page of 100 in "
              << firstPageMs << " ms, all pages in " << Ms(Clock::now() - start) << " ms; flooded events missing "
              << tally.Missing() << ", repeated " << tally.repeated << std::endl;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: zolm-soak-journal ADDRESS FIRST_DATE COUNT\n";
        return 2;
    }
    const std::string address = argv[1];
    const std::int64_t firstDate = std::stoll(argv[2]);
    const std::int64_t count = std::stoll(argv[3]);
    QCoreApplication app(argc, argv);
    // The texts as the program makes them, from the product tree the soak runs in.
    QTranslator translator;
    if (translator.load(QStringLiteral("en"), QString::fromLatin1(qmx::paths::kTranslationsDirectory)))
        QCoreApplication::installTranslator(&translator);

    uvo::objptr_t<uvo::IRemoteConnectionFactory> factory;
    uvo::objptr_t<uvo::IRemoteConnection> connection;
    if (UVO_FAILED(uvo::remoting::CreateSocketConnectionFactory(nullptr, factory.Ref())) ||
        UVO_FAILED(stand_in_test::Connect(factory.get(), address, connection, 30000))) {
        std::cerr << "cannot connect to " << address << "\n";
        return 1;
    }
    const auto storer = stand_in_test::Fetch<qmx::IEventStorer>(connection.get());
    if (!storer) {
        std::cerr << "no event store\n";
        return 1;
    }

    Tally raw(firstDate, count);
    double firstPageMs = 0;
    double slowestPageMs = 0;
    const auto start = Clock::now();
    for (std::uint32_t offset = 0;; offset += 100) {
        qmx::QueryFilter filter;
        filter.order = qmx::query::kEventIdDescending;
        filter.limit = 100;
        filter.offset = offset;
        uvo::types::vector_t<qmx::Event> page;
        uvo::optional_t<uvo::types::string16_t> info;
        const auto before = Clock::now();
        const result_t result = storer->Query(filter, page, info);
        const double pageMs = Ms(Clock::now() - before);
        if (UVO_FAILED(result)) {
            std::cerr << "query at offset " << offset << " failed: 0x" << std::hex << result << "\n";
            return 1;
        }
        if (offset == 0)
            firstPageMs = pageMs;
        slowestPageMs = std::max(slowestPageMs, pageMs);
        for (const qmx::Event& event : page)
            raw.Add(event);
        if (page.size() < 100)
            break;
    }
    std::cout << "journal rows " << raw.rows << ", first page of 100 in " << firstPageMs << " ms, slowest page "
              << slowestPageMs << " ms, all pages in " << Ms(Clock::now() - start) << " ms; flooded events missing "
              << raw.Missing() << ", repeated " << raw.repeated << std::endl;

    Tally shown(firstDate, count);
    const bool paged = PageThroughTheReportsModel(*storer, shown);
    return raw.Whole() && paged && shown.Whole() ? 0 : 1;
}
