#pragma once

#include "Mvvm/Screen.h"
#ifdef ORZOLA_HAS_HOME_VIEW_MODEL
// The container builds the home screen from these services.
#include "Mvvm/EventAggregator.h"
#include "Mvvm/NavigationService.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/Authentication/IAuthenticationService.h"
#include "Services/Collections/ICollectionsService.h"
#include "Services/HomeFeed/IHomeFeedService.h"
#include "Services/LocalStorage/IRepository.h"
#include "Services/Platform/IPlatformService.h"
#include "ViewModels/Screens/HomeViewModel.h"
#endif
#ifdef ORZOLA_HAS_RECIPE_DETAIL_VIEW_MODEL
#include "Services/Recipes/IRecipeService.h"
#include "ViewModels/Screens/RecipeDetailViewModel.h"
#endif
#ifdef ORZOLA_HAS_SEARCH_VIEW_MODEL
// The container builds the search screen from these services too.
#include "Services/Metadata/IMetadataService.h"
#include "Services/Search/ISearchService.h"
#include "ViewModels/Screens/SearchViewModel.h"
#endif

#include <QStringList>

// Screens named like the application's, so that the naming convention finds their pages.
namespace Orzola::ViewModels::Screens {

/// A screen that writes down every life-cycle step, with the parameter seen on activation,
/// and does nothing else (the application's own screens then skip their loading).
template <typename TScreen>
class Recording : public TScreen
{
public:
    using TScreen::TScreen;
    QStringList log;

protected:
    void OnInitialize() override { log.append(QStringLiteral("initialize")); }
    void OnActivate() override { log.append(QStringLiteral("activate ") + this->Parameter().toString()); }
    void OnDeactivate(bool close) override
    {
        log.append(close ? QStringLiteral("close") : QStringLiteral("deactivate"));
    }
};

class RecordingScreen : public Recording<Mvvm::Screen>
{
    Q_OBJECT

public:
    using Recording::Recording;
};

// Programs that link the application's own home screen record it through a subclass.
#ifndef ORZOLA_HAS_HOME_VIEW_MODEL
class HomeViewModel : public RecordingScreen
{
    Q_OBJECT

public:
    using RecordingScreen::RecordingScreen;
};
#else
/// The application's home screen without its loading: only the life-cycle steps.
using RecordingHomeViewModel = Recording<HomeViewModel>;
#endif

#ifdef ORZOLA_HAS_SEARCH_VIEW_MODEL
/// The application's search screen without its searching: only the life-cycle steps.
using RecordingSearchViewModel = Recording<SearchViewModel>;
#endif

// Programs that link the application's own tour screen leave this stand-in out.
#ifndef ORZOLA_HAS_TOUR_VIEW_MODEL
class TourViewModel : public RecordingScreen
{
    Q_OBJECT

public:
    using RecordingScreen::RecordingScreen;
};
#endif

#ifndef ORZOLA_HAS_RECIPE_DETAIL_VIEW_MODEL
class RecipeDetailViewModel : public RecordingScreen
{
    Q_OBJECT

public:
    using RecordingScreen::RecordingScreen;
};
#else
/// The application's recipe screen without its loading: only the life-cycle steps.
using RecordingRecipeDetailViewModel = Recording<RecipeDetailViewModel>;
#endif

/// Has no view.
class MissingViewModel : public RecordingScreen
{
    Q_OBJECT

public:
    using RecordingScreen::RecordingScreen;
};

} // namespace Orzola::ViewModels::Screens

namespace Orzola::ViewModels::Entities {

// Named apart from the real entity view models, which tests linking the application also see.
class SampleEntityViewModel : public QObject
{
    Q_OBJECT
};

} // namespace Orzola::ViewModels::Entities
