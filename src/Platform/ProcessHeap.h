#pragma once

#include <QObject>
#include <QTimer>

namespace Orzola::Platform {

/// The process's heap under glibc. Large blocks (decoded pictures, a software renderer's
/// textures) keep mappings of their own, returned to the system when freed; the free pages left
/// inside the heap go back once a screen change has settled. Elsewhere it does nothing.
class ProcessHeap : public QObject
{
    Q_OBJECT

public:
    explicit ProcessHeap(QObject *parent = nullptr);

    /// Returns the free pages a moment after the last call, once the page left is gone.
    void ReleaseFreePagesSoon();

private:
    QTimer m_release;
};

} // namespace Orzola::Platform
