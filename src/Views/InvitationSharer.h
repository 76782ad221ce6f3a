#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <memory>

namespace Orzola {
namespace Mvvm {
class EventAggregator;
} // namespace Mvvm
namespace Platform {
class DataRequest;
class DataTransferManager;
} // namespace Platform
} // namespace Orzola

namespace Orzola::Views {

/// The menu's "Invite Friends": hands the application's invitation to the share sheet. While
/// the sheet asks for it, the screens' own share data is cleared (the clear and re-add
/// messages), so the invitation is the only thing offered.
class InvitationSharer : public QObject
{
    Q_OBJECT

public:
    explicit InvitationSharer(QObject *parent = nullptr);
    ~InvitationSharer() override;

    void SetEventAggregator(std::shared_ptr<Mvvm::EventAggregator> eventAggregator);
    void Invite();

private:
    void OnDataRequested(Platform::DataRequest *request);

    std::shared_ptr<Mvvm::EventAggregator> m_eventAggregator;
    QPointer<Platform::DataTransferManager> m_dataTransferManager;
    QMetaObject::Connection m_dataRequested;
};

} // namespace Orzola::Views
