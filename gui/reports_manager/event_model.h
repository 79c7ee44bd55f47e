#pragma once
// The details of the journal's selected event for QML ("zq.qt.application.reportsData"
// 1.0, `EventModel`): one row per label and value. The owner (the journal model) installs
// the lookup that gives the event of an index and its texts; FillDetails builds those
// texts for the owner.

#include <gui/reports_manager/detailed_event_info.h>

#include <types/event.h>

#include <QAbstractListModel>

#include <functional>
#include <utility>

namespace qmx {
namespace gui {

class EventModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY hasInfoChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(int currentEventIdx READ currentEventIdx WRITE setCurrentEventIdx)

public:
    enum OneEventRoles { eventId = Qt::UserRole + 1, field, description };
    Q_ENUM(OneEventRoles)

    using EventDescriptionType = std::pair<qmx::Event, DetailedEventInfo>;
    using DescriptionProvider = std::function<bool(int, EventDescriptionType&)>;

    explicit EventModel(QObject* parent = nullptr);
    ~EventModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool hasInfo() const noexcept { return m_hasInfo; }
    QString title() const { return m_title; }
    int currentEventIdx() const noexcept { return m_currentEventIdx; }
    void setCurrentEventIdx(int index);

    // Set once by the owner, before any index but -1 is written.
    void SetDescriptionProvider(DescriptionProvider provider) { m_getEventDescription = std::move(provider); }

    // The display texts of `event`. Reads no member. Throws what the date text or a text
    // conversion throws (a date localtime cannot convert, an unpaired surrogate); a field
    // value that cannot be shown becomes "<CORRUPTED>".
    void FillDetails(const qmx::Event& event, DetailedEventInfo& info) const;

signals:
    void hasInfoChanged(bool hasInfo);
    void titleChanged(QString title);

private:
    void SelectEvent(int index);

    bool m_hasInfo = false;
    QString m_title;
    DescriptionProvider m_getEventDescription;
    int m_currentEventIdx = -1;
    EventDescriptionType m_eventDescription;
};

} // namespace gui
} // namespace qmx
