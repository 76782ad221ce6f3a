/*
 * Gives QML the numeric values of the FilterTypes enumerators under readable names, as constant
 * int properties of a singleton. Views can then pass or compare a filter kind without writing bare
 * numbers.
 */
#pragma once

#include "Settings/Enumerations.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Helpers {

/// The kinds of search filter for the views, by their names: `FilterKinds.Cuisines`.
class FilterKinds : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int All READ All CONSTANT)
    Q_PROPERTY(int DietPref READ DietPref CONSTANT)
    Q_PROPERTY(int PrepTime READ PrepTime CONSTANT)
    Q_PROPERTY(int Cuisines READ Cuisines CONSTANT)
    Q_PROPERTY(int Courses READ Courses CONSTANT)
    Q_PROPERTY(int Nutrition READ Nutrition CONSTANT)
    Q_PROPERTY(int Tastes READ Tastes CONSTANT)
    Q_PROPERTY(int Techniques READ Techniques CONSTANT)

public:
    using QObject::QObject;

    // Each getter casts its enumerator to int, so the numbers follow the enumeration if it is
    // reordered. A new kind needs both a getter here and a property above to be visible in QML.
    static int All() { return int(FilterTypes::All); }
    static int DietPref() { return int(FilterTypes::DietPref); }
    static int PrepTime() { return int(FilterTypes::PrepTime); }
    static int Cuisines() { return int(FilterTypes::Cuisines); }
    static int Courses() { return int(FilterTypes::Courses); }
    static int Nutrition() { return int(FilterTypes::Nutrition); }
    static int Tastes() { return int(FilterTypes::Tastes); }
    static int Techniques() { return int(FilterTypes::Techniques); }
};

} // namespace Orzola::Views::Helpers
