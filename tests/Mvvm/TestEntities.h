#pragma once

#include <QObject>

// An entity named like the application's, for the framework's own tests only: a test that
// links the real view models has the real one.
namespace Orzola::ViewModels::Entities {

class RecipeViewModel : public QObject
{
    Q_OBJECT
};

} // namespace Orzola::ViewModels::Entities
