#pragma once

#include <QObject>

namespace Orzola {

/// The page header's filter button opened or closed the filter panel.
struct FilterPanelToggleMessage
{
    Q_GADGET
    Q_PROPERTY(bool IsVisible MEMBER IsVisible)

public:
    bool IsVisible = false;
};

} // namespace Orzola
