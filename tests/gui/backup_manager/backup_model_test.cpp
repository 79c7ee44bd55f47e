// The storage model under QAbstractItemModelTester: first on its own (no service: the rows
// are handed in as the worker would and the ticks are driven by the test), then inside the
// application's run against the stand-in service, where the worker and the events work.

#include <gui/backup_manager/backup_model.h>
#include <gui/backup_manager/one_item_info.h>

#include <app_session.h>
#include <make_event.h>
#include <qt_test_app.h>
#include <stand_in_service.h>
#include <wait.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace zolm_test;
using qmx::gui::BackupModel;
using qmx::gui::OneItemInfo;

// The registration runs while globals are initialized, before the tests start, and googletest
// takes over the object, so nothing here deletes it. The pointer exists just to make that call
// happen.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new zolm_test::GuiAppEnvironment("backup_model_test"));

// Unless told otherwise, a row gets a path made from its id, such as /p/9. Paths matter because an
// arriving row replaces one with the same path; with distinct ids, rows collide just where a test
// names the path itself.
OneItemInfo Row(quint64 id, const char16_t* path = nullptr)
{
    OneItemInfo row;
    row.objectId = id;
    row.detectName = QStringLiteral("Detect %1").arg(id);
    row.path = path ? uvo::types::string16_t(path) : uvo::types::string16_t(QString("/p/%1").arg(id).toStdU16String().c_str());
    row.additionalInfo = QStringList{QStringLiteral("line of %1").arg(id)};
    return row;
}

// Packs the rows in the form FillBackupInfo and AddBackupItems take, a list inside a QVariant. A
// QVariant that holds something else is how the tests hand in a useless report.
QVariant Rows(const std::vector<OneItemInfo>& rows)
{
    auto list = qmx::gui::QBackupInfo::create();
    for (const auto& row : rows)
        list->append(row);
    return QVariant::fromValue(list);
}

// Field 21 carries the object id that the model reads from a storage event. Here it is an unsigned
// 64-bit value; other tests put different types into the same field.
qmx::Event ObjectEvent(std::uint32_t type, std::uint64_t id)
{
    qmx::Event event = MakeEvent(type);
    AddField(event, 21, uvo::types::variant_t(id));
    return event;
}

// Reads the ids through the model's role, as a view would, so the order checked is the one on
// display.
std::vector<quint64> IdsOf(const BackupModel& model)
{
    std::vector<quint64> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.push_back(model.index(row).data(BackupModel::objectId).toULongLong());
    return ids;
}

class BackupModelAlone : public ::testing::Test {
protected:
    // The direct connection runs the slot before invokeMethod returns, so its effects can be
    // checked on the next line. The call goes by name, and the assertion catches a name or
    // argument type the model does not know.
    void Deliver(const qmx::Event& event)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(&model, "processReceivedEvent", Qt::DirectConnection,
                                              Q_ARG(qmx::Event, event)));
    }
    // Stands for one tick of the model's periodic update, so the tests decide when the recorded
    // events take effect.
    void Tick() { ASSERT_TRUE(QMetaObject::invokeMethod(&model, "UpdateBackupListInfo", Qt::DirectConnection)); }

    // The tester watches the model from its first change and aborts the run on an inconsistent
    // signal or index. It is declared after the model because it needs its address, and it goes
    // first at the end.
    BackupModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// The largest 64-bit id and a negative danger level must survive the way through QVariant. A role
// the model does not serve and a row beyond the end both give an invalid value.
TEST_F(BackupModelAlone, RowsAnswerTheirRoles)
{
    OneItemInfo row = Row(0xFFFFFFFFFFFFFFFFu);
    row.dangerLevel = -3;
    model.FillBackupInfo(Rows({row}));
    const QModelIndex first = model.index(0);
    EXPECT_EQ(first.data(BackupModel::objectId).toULongLong(), 0xFFFFFFFFFFFFFFFFu);
    EXPECT_EQ(first.data(BackupModel::dangerLevel).toInt(), -3);
    EXPECT_EQ(first.data(BackupModel::additionalInfo).toStringList(), row.additionalInfo);
    EXPECT_FALSE(first.data(Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.index(5).data(BackupModel::objectId).isValid());
}

struct ArrivalCase {
    const char* name;
    std::vector<OneItemInfo> arriving;
    std::vector<quint64> ids;
};

// The rows 5, 9 and 20 have the paths /p/5, /p/9 and /p/20. A new row goes before the first id
// that is not smaller, so a second 9 lands next to the old one when the paths differ. Row 12 with
// the path /p/9 pushes out row 9, and the result is 5, 12, 20.
TEST_F(BackupModelAlone, ArrivingRowsGoByIdAndReplaceTheirPath)
{
    const ArrivalCase cases[] = {
        {"before the first row not smaller", {Row(9, u"/new/9")}, {5, 9, 9, 20}},
        {"at the end", {Row(30)}, {5, 9, 20, 30}},
        {"at the front", {Row(1)}, {1, 5, 9, 20}},
        {"the path of row 9 takes its place", {Row(12, u"/p/9")}, {5, 12, 20}},
        {"one after the other", {Row(7), Row(25), Row(6)}, {5, 6, 7, 9, 20, 25}},
    };
    for (const ArrivalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fill replaces all rows, so each case starts from the same three.
        model.FillBackupInfo(Rows({Row(5), Row(9), Row(20)}));
        model.AddBackupItems(Rows(c.arriving));
        Tick();
        EXPECT_EQ(IdsOf(model), c.ids);
        EXPECT_EQ(model.backupSize(), static_cast<int>(c.ids.size()));
    }
}

// Rows 3 and 4 share a path with the arriving row 6. Just the first of them, 3, gives way; 4 stays
// beside the new row.
TEST_F(BackupModelAlone, OnlyTheFirstRowOfAPathGives)
{
    model.FillBackupInfo(Rows({Row(3, u"/same"), Row(4, u"/same"), Row(8)}));
    model.AddBackupItems(Rows({Row(6, u"/same")}));
    Tick();
    EXPECT_EQ(IdsOf(model), (std::vector<quint64>{4, 6, 8}));
}

// Type 17 announces a saved object, and types 15 and 16 one that left. The events are merely
// noted, and the next tick acts on them together: it asks for the details of the saved ids and
// takes out the rows that left. The saved objects 40 and 30 get no row here, because a row needs
// the details that arrive through AddBackupItems.
TEST_F(BackupModelAlone, EventsRecordIdsForTheTick)
{
    model.FillBackupInfo(Rows({Row(1), Row(2), Row(2), Row(3)}));
    QSignalSpy requests(&model, &BackupModel::AddToBackup);
    QSignalSpy sizes(&model, &BackupModel::backupSizeChanged);

    Deliver(ObjectEvent(17, 40));
    Deliver(ObjectEvent(17, 30));
    Deliver(ObjectEvent(15, 2));
    // No row has the id 99, so this event must pass without effect.
    Deliver(ObjectEvent(16, 99));
    // The list is still as it was, because removals also wait for the tick.
    EXPECT_EQ(IdsOf(model), (std::vector<quint64>{1, 2, 2, 3}));
    Tick();
    // Both saved ids in one request, in arrival order; one of the two rows 2 is gone.
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).value<qmx::gui::BackupIdList>(), (qmx::gui::BackupIdList{40, 30}));
    EXPECT_EQ(IdsOf(model), (std::vector<quint64>{1, 2, 3}));
    ASSERT_EQ(sizes.count(), 1);
    EXPECT_EQ(sizes.at(0).at(0).toInt(), 3);

    // A tick with nothing pending changes nothing.
    Tick();
    EXPECT_EQ(requests.count(), 1);

    // One row out, one in: the count stays and is not published.
    Deliver(ObjectEvent(16, 1));
    model.AddBackupItems(Rows({Row(10)}));
    Tick();
    EXPECT_EQ(IdsOf(model), (std::vector<quint64>{2, 3, 10}));
    EXPECT_EQ(sizes.count(), 1);
}

// Row 1 is the bait: the text "1" or an event of type 5 with id 1 would touch it if the model were
// less strict about the field's type or the event's. Removal events with a text or a negative
// number as id are dropped, and so is a notice of type 60 for an object without a row.
TEST_F(BackupModelAlone, EventsWithoutAUsableIdOrOfOtherTypesChangeNothing)
{
    model.FillBackupInfo(Rows({Row(1)}));
    QSignalSpy requests(&model, &BackupModel::AddToBackup);
    QSignalSpy changes(&model, &BackupModel::dataChanged);
    qmx::Event noId = MakeEvent(17);
    qmx::Event textId = MakeEvent(15);
    AddField(textId, 21, uvo::types::variant_t(uvo::types::string16_t(u"1")));
    qmx::Event negativeId = MakeEvent(15);
    AddField(negativeId, 21, uvo::types::variant_t(std::int64_t{-1}));
    for (const qmx::Event& event : {noId, textId, negativeId, ObjectEvent(5, 1), ObjectEvent(60, 7)})
        Deliver(event);
    Tick();
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(IdsOf(model), (std::vector<quint64>{1}));

    // A small signed id is still an id.
    qmx::Event smallId = MakeEvent(15);
    AddField(smallId, 21, uvo::types::variant_t(std::int32_t{1}));
    Deliver(smallId);
    Tick();
    EXPECT_TRUE(IdsOf(model).empty());
}

// Type 60 tells that an object will be removed soon. Unlike the other events it acts at once,
// without a tick: the row is reported as changed for its additional lines alone, and it stays in
// the list.
TEST_F(BackupModelAlone, RemovedSoonRepaintsTheRowsLines)
{
    model.FillBackupInfo(Rows({Row(1), Row(2)}));
    QSignalSpy changes(&model, &BackupModel::dataChanged);
    Deliver(ObjectEvent(60, 2));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changes.at(0).at(2).value<QVector<int>>(), QVector<int>{BackupModel::additionalInfo});
    Tick();
    EXPECT_EQ(IdsOf(model), (std::vector<quint64>{1, 2}));
}

// getToRemoveAll sums up the ticks: 0 for none, which includes an empty list, 1 for all and 2 for
// some. These are not the numbers of Qt::CheckState, where 1 means partly checked.
TEST_F(BackupModelAlone, SelectionByRowAndAll)
{
    EXPECT_EQ(model.getToRemoveAll(), 0);
    model.FillBackupInfo(Rows({Row(1), Row(2), Row(3)}));
    EXPECT_EQ(model.getToRemoveAll(), 0);
    QSignalSpy changes(&model, &BackupModel::dataChanged);
    // One before the first row and one past the last: both are ignored, without a signal and
    // without a change to the sum.
    for (int bad : {-1, 3}) {
        model.setToRemove(bad, true);
        EXPECT_FALSE(model.getToRemove(bad));
    }
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(model.getToRemoveAll(), 0);

    model.setToRemove(0, true);
    model.setToRemove(2, true);
    EXPECT_EQ(model.getToRemoveAll(), 2);
    EXPECT_TRUE(model.getToRemove(2));
    EXPECT_EQ(model.index(2).data(BackupModel::toRemove).toBool(), true);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(2).value<QVector<int>>(), QVector<int>{BackupModel::toRemove});
    model.setToRemove(1, true);
    EXPECT_EQ(model.getToRemoveAll(), 1);

    // Setting all rows is announced with a single signal that spans rows 0 to 2, so the count goes
    // from 3 to 4, not to 6.
    model.setToRemoveAll(false);
    EXPECT_EQ(model.getToRemoveAll(), 0);
    ASSERT_EQ(changes.count(), 4);
    EXPECT_EQ(changes.at(3).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changes.at(3).at(1).toModelIndex().row(), 2);
    model.setToRemoveAll(true);
    EXPECT_EQ(model.getToRemoveAll(), 1);
}

// Row 2 is checked before row 0, yet the request holds 8 and then 5: the ids follow the rows, not
// the order of the clicks. The model is busy from the request until the worker's answer, which
// gives two busy signals.
TEST_F(BackupModelAlone, ActionsSendTheCheckedIdsInRowOrder)
{
    model.FillBackupInfo(Rows({Row(8), Row(3), Row(5)}));
    model.setToRemove(2, true);
    model.setToRemove(0, true);
    QSignalSpy removals(&model, &BackupModel::RemoveFromBackup);
    QSignalSpy restores(&model, &BackupModel::RestoreFromBackup);
    QSignalSpy busy(&model, &BackupModel::storageIsBusyChanged);
    model.removeFromBackup();
    ASSERT_EQ(removals.count(), 1);
    EXPECT_EQ(removals.at(0).at(0).value<qmx::gui::BackupIdList>(), (qmx::gui::BackupIdList{8, 5}));
    EXPECT_TRUE(model.storageIsBusy());
    // Without a connection the worker ends the request at once.
    ASSERT_TRUE(WaitUntil([&] { return !model.storageIsBusy(); }));
    EXPECT_EQ(busy.count(), 2);
    // The rows stay until the service says they left, checked.
    EXPECT_EQ(IdsOf(model), (std::vector<quint64>{8, 3, 5}));
    EXPECT_EQ(model.getToRemoveAll(), 2);

    // With nothing checked, the restore still sends a request, with an empty list, and still comes
    // back from the busy state.
    model.setToRemoveAll(false);
    model.restoreFromBackup();
    ASSERT_EQ(restores.count(), 1);
    EXPECT_TRUE(restores.at(0).at(0).value<qmx::gui::BackupIdList>().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !model.storageIsBusy(); }));
}

// Each code is tied to a row by object id. Four codes have their own text and the others fall back
// to the unknown error. Id 77 has no row and is skipped, while row 6, which is not in the report,
// keeps an empty text.
TEST_F(BackupModelAlone, RestoreFailuresShowTheirText)
{
    model.FillBackupInfo(Rows({Row(1), Row(2), Row(3), Row(4), Row(5), Row(6)}));
    qmx::gui::RestoreErrors errors{{1, static_cast<int>(0x80010105u)}, {2, static_cast<int>(0x80010103u)},
                                   {3, static_cast<int>(0xA0000003u)}, {4, static_cast<int>(0xA0000004u)},
                                   {5, static_cast<int>(0x80000045u)}, {77, static_cast<int>(0x80010105u)}};
    model.SetRestorationErrors(QVariant::fromValue(errors));
    const QStringList texts = {
        "storage-Cannot restore. File already exists.",
        "storage-Cannot restore. Directory does not exist.",
        "storage-Cannot restore to read-only filesystem.",
        "storage-Cannot restore object without absolute path.",
        "storage-Cannot restore. Unknown error.",
        "",
    };
    for (int row = 0; row < texts.size(); ++row)
        EXPECT_EQ(model.index(row).data(BackupModel::errorInfo).toString(), texts[row]) << row;

    // A later report touches only its own rows; an empty one (every restore went well)
    // clears nothing.
    model.SetRestorationErrors(QVariant::fromValue(qmx::gui::RestoreErrors{{6, -1}}));
    model.SetRestorationErrors(QVariant());
    EXPECT_EQ(model.index(0).data(BackupModel::errorInfo).toString(), texts[0]);
    EXPECT_EQ(model.index(5).data(BackupModel::errorInfo).toString(), texts[4]);
}

// The count goes from 0 to 2 with the first fill and is published once. The second fill brings
// other rows but the same count, so no signal follows. The last two calls carry no list and must
// leave rows and count alone.
TEST_F(BackupModelAlone, AResetPublishesTheCount)
{
    QSignalSpy sizes(&model, &BackupModel::backupSizeChanged);
    model.FillBackupInfo(Rows({Row(1), Row(2)}));
    model.FillBackupInfo(Rows({Row(3), Row(4)}));
    model.FillBackupInfo(QVariant());
    model.AddBackupItems(QVariant(42));
    Tick();
    ASSERT_EQ(sizes.count(), 1);
    EXPECT_EQ(model.backupSize(), 2);
    EXPECT_EQ(IdsOf(model), (std::vector<quint64>{3, 4}));
}

// --- inside the application, against the stand-in service ----------------------------------

class BackupModelWithWorkerThread : public ::testing::Test {
protected:
    // The storage is filled before a test creates its model, so the first load finds three
    // objects. Restoring 20 is set up to fail, which gives the tests one restore of each outcome.
    BackupModelWithWorkerThread()
    {
        for (std::uint64_t id : {10, 20, 30})
            m_core->backup().Save(Object(id));
        m_core->backup().SetRestoreResult(20, static_cast<result_t>(0xA0000003u));
    }

    static product_service::BackupObject Object(std::uint64_t id)
    {
        product_service::BackupObject object;
        object.info.id = id;
        object.info.path = uvo::types::string16_t(QString("/home/u/%1").arg(id).toStdU16String().c_str());
        object.info.detectionName = uvo::types::string8_t("EICAR-Test-File");
        object.info.dateAdded = 133500000000000000;
        return object;
    }

    // An ASSERT inside the body leaves just the body, not the test around it.
    void InEventLoop(const std::function<void()>& body) { m_app.InEventLoop(body); }

    // The order matters: the core pointer is taken from the service and the application session is
    // built on the service, so the session goes before the service does.
    StandInService m_service;
    product_service::ServiceCore* m_core = &m_service.Core();
    AppSession m_app{m_service};
};

TEST_F(BackupModelWithWorkerThread, FollowsTheStorage)
{
    InEventLoop([&] {
        // Others may be subscribed already, so the test remembers the number and looks for one
        // more while the model lives, and for the same number once it is gone.
        const std::size_t subscribers = m_core->SubscriberCount();
        auto model = std::make_unique<BackupModel>();
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_TRUE(WaitUntil([&] { return model->backupSize() == 3; }));
        EXPECT_EQ(IdsOf(*model), (std::vector<quint64>{10, 20, 30}));
        // The list can be loaded before the subscription is in place, so the test waits for it;
        // otherwise the event pushed below might find no listener.
        ASSERT_TRUE(m_service.WaitForSubscribers(subscribers + 1));

        // A saved object shows after its details came.
        m_core->backup().Save(Object(25));
        m_core->PushEvent(product_service::BackupEvent(17, 25));
        ASSERT_TRUE(WaitUntil([&] { return model->backupSize() == 4; }));
        EXPECT_EQ(IdsOf(*model), (std::vector<quint64>{10, 20, 25, 30}));
        EXPECT_EQ(model->index(2).data(BackupModel::detectName).toString(), QStringLiteral("EICAR-Test-File"));

        // A notice of removal soon changes nothing of the list.
        m_core->PushEvent(product_service::BackupEvent(60, 25));

        // Restore two: one leaves through the service's event, the other stays with its error.
        model->setToRemove(0, true);
        model->setToRemove(1, true);
        model->restoreFromBackup();
        EXPECT_TRUE(model->storageIsBusy());
        ASSERT_TRUE(WaitUntil([&] { return !model->storageIsBusy(); }));
        EXPECT_EQ(model->index(1).data(BackupModel::errorInfo).toString(),
                  QStringLiteral("storage-Cannot restore to read-only filesystem."));
        // The end of the request and the departure of the restored row come separately: the row
        // goes with the service's event at a later tick, so it has a wait of its own.
        ASSERT_TRUE(WaitUntil([&] { return model->backupSize() == 3; }));
        EXPECT_EQ(IdsOf(*model), (std::vector<quint64>{20, 25, 30}));

        // Remove everything.
        model->setToRemoveAll(true);
        model->removeFromBackup();
        ASSERT_TRUE(WaitUntil([&] { return model->backupSize() == 0; }));
        EXPECT_TRUE(m_core->backup().Ids().empty());
        model.reset();
        EXPECT_TRUE(m_service.WaitForSubscribers(subscribers));
    });
}

TEST_F(BackupModelWithWorkerThread, GoesWhileItsWorkerIsInACall)
{
    InEventLoop([&] {
        const std::size_t subscribers = m_core->SubscriberCount();
        auto model = std::make_unique<BackupModel>();
        ASSERT_TRUE(WaitUntil([&] { return model->backupSize() == 3; }));
        // The worker's restore call is held inside the service, so the model is certain to be
        // destroyed while the call is under way.
        m_core->HoldNextCall("Restore");
        model->setToRemoveAll(true);
        model->restoreFromBackup();
        ASSERT_TRUE(m_core->WaitForHeldCall(10000));
        // The release needs its own thread, because this one will be blocked in the model's
        // destructor until the held call returns. The delay gives the destructor time to start
        // first.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            m_core->ReleaseHeldCalls();
        });
        // The destructor waits for the worker's call and delivers nothing to the model
        // while it goes: the busy state never ends.
        int busyEnded = 0;
        // Adds 1 only when the state turns to not busy; the signal for the start was sent before
        // this connection was made.
        QObject::connect(model.get(), &BackupModel::storageIsBusyChanged, [&](bool busy) { busyEnded += !busy; });
        model.reset();
        release.join();
        EXPECT_EQ(busyEnded, 0);
        // Runs what was queued while the destructor blocked. With the model gone, nothing left
        // over may reach it.
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_service.WaitForSubscribers(subscribers));
    });
}

// The failure is armed before the model exists, because the model starts its first load by itself.
// The count is 0 from the beginning and cannot tell whether the load has ended, so the test waits
// for the reset that a failed load also brings.
TEST_F(BackupModelWithWorkerThread, AFailedLoadIsAnEmptyStorage)
{
    m_core->FailNextCall("Query", static_cast<result_t>(0x80000045u));
    InEventLoop([&] {
        BackupModel model;
        QSignalSpy resets(&model, &BackupModel::modelReset);
        ASSERT_TRUE(WaitUntil([&] { return resets.count() == 1; }));
        EXPECT_EQ(model.backupSize(), 0);
        EXPECT_EQ(model.rowCount(), 0);
    });
}

} // namespace
