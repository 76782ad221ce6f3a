#pragma once

#include "Mvvm/IoC.h"
#include "Mvvm/SimpleContainer.h"
#include "Services/Analytics/IAnalyticsService.h"
#include "Services/HomeFeed/HomeFeedJsonParser.h"
#include "Services/Json/RecipeJsonParser.h"

#include <memory>

namespace FuzzTarget {

// Reports go nowhere: a fuzz run sends nothing over the network.
class NoAnalytics : public Orzola::IAnalyticsService
{
public:
    void SendPageVisit(const QString &) override {}
    void SendEvent(const Orzola::AnalyticsEvent &) override {}
    void SendException(std::exception_ptr) override {}
    void SendException(std::exception_ptr, const QMap<QString, QString> &) override {}
    void SendWarning(const QString &) override {}
};

inline void ReportNowhere()
{
    static const bool done = [] {
        const auto analytics = std::make_shared<NoAnalytics>();
        // The lookup holds the container weakly; it lives as long as the process.
        static const auto container = std::make_shared<Orzola::Mvvm::SimpleContainer>();
        container->Instance<Orzola::IAnalyticsService>(analytics);
        Orzola::Mvvm::IoC::SetContainer(container);
        Orzola::RecipeJsonParser::SetAnalyticsServiceFactory([analytics] { return analytics; });
        Orzola::HomeFeedJsonParser::SetAnalyticsServiceFactory([analytics] { return analytics; });
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace FuzzTarget
