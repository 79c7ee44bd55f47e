#pragma once
// The display texts of one event: the journal row's texts, the lower-case text the search
// matches, and the label/value rows of the details panel. A value type; copies share the
// Qt strings.

#include <QMetaType>
#include <QObject>
#include <QString>

#include <utility>
#include <vector>

namespace qmx {
namespace gui {

struct DetailedEventInfo {
    Q_GADGET
    Q_PROPERTY(qulonglong eventId MEMBER eventId)
    Q_PROPERTY(uint dangerLevel MEMBER dangerLevel)
    Q_PROPERTY(QString date MEMBER date)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString details MEMBER details)
    Q_PROPERTY(QString searchString MEMBER searchString)

public:
    qulonglong eventId = 0;
    uint dangerLevel = 0;
    QString date;
    QString name;         // the event type
    QString value;        // the initiator
    QString description;  // the object's name or path
    QString details;      // the detection or the kind of file change
    QString searchString;
    std::vector<std::pair<QString, QString>> rows;
};

// Registers the record as "qmx::gui::DetailedEventInfo"; safe to call more than once.
int RegisterDetailedEventInfoMetaType();

} // namespace gui
} // namespace qmx

Q_DECLARE_METATYPE(qmx::gui::DetailedEventInfo)
