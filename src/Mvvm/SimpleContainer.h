#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace Orzola::Mvvm {

class SimpleContainer;

namespace Detail {

// Stands for one constructor argument: converts to whatever std::shared_ptr<T> the
// constructor takes, by asking the container for a T.
class ArgumentResolver
{
public:
    explicit ArgumentResolver(SimpleContainer &container)
        : m_container(container)
    {
    }

    template <typename T>
    operator std::shared_ptr<T>() const;

private:
    SimpleContainer &m_container;
};

template <std::size_t>
using ResolverFor = ArgumentResolver;

inline constexpr std::size_t MaxConstructorArguments = 12;

template <typename T, std::size_t... I>
constexpr bool IsConstructibleWith(std::index_sequence<I...>)
{
    return std::is_constructible_v<T, ResolverFor<I>...>;
}

template <typename T>
inline constexpr bool AlwaysFalse = false;

// The largest number of std::shared_ptr arguments that a constructor of T takes.
template <typename T, std::size_t N = MaxConstructorArguments>
constexpr std::size_t InjectableArity()
{
    if constexpr (IsConstructibleWith<T>(std::make_index_sequence<N>{})) {
        return N;
    } else if constexpr (N == 0) {
        static_assert(AlwaysFalse<T>,
                      "The container builds types whose constructor takes only std::shared_ptr arguments");
        return 0;
    } else {
        return InjectableArity<T, N - 1>();
    }
}

template <typename T, std::size_t... I>
std::shared_ptr<T> Construct(SimpleContainer &container, std::index_sequence<I...>)
{
    return std::make_shared<T>(((void)I, ArgumentResolver(container))...);
}

} // namespace Detail

/// The dependency-injection container: singleton, per-request and instance
/// registrations by service type and optional key. Singleton<I, C>() and PerRequest<I, C>()
/// build C with its constructor arguments (each a std::shared_ptr) taken from the container.
/// Used on the UI thread only.
class SimpleContainer
{
public:
    template <typename TService>
    using Factory = std::function<std::shared_ptr<TService>(SimpleContainer &)>;

    /// One TImplementation, made on first resolution and kept for the container's life.
    template <typename TService, typename TImplementation = TService>
    void Singleton(const QString &key = {})
    {
        Register<TService>(true, key, Build<TService, TImplementation>());
    }

    /// A new TImplementation on every resolution.
    template <typename TService, typename TImplementation = TService>
    void PerRequest(const QString &key = {})
    {
        RegisterHandler<TService>(Build<TService, TImplementation>(), key);
    }

    template <typename TService>
    void Instance(std::shared_ptr<TService> instance, const QString &key = {})
    {
        Register<TService>(true, key, [instance](SimpleContainer &) { return instance; });
    }

    /// A singleton made by `factory` on first resolution.
    template <typename TService>
    void RegisterSingleton(Factory<TService> factory, const QString &key = {})
    {
        Register<TService>(true, key, std::move(factory));
    }

    /// A per-request registration made by `factory`.
    template <typename TService>
    void RegisterHandler(Factory<TService> factory, const QString &key = {})
    {
        Register<TService>(false, key, std::move(factory));
    }

    /// The instance of the newest registration of TService under `key`; throws
    /// std::logic_error when there is none.
    template <typename TService>
    std::shared_ptr<TService> GetInstance(const QString &key = {})
    {
        return std::static_pointer_cast<TService>(Resolve(typeid(TService), key));
    }

    /// The instances of every registration of TService, whatever its key, oldest first.
    template <typename TService>
    QList<std::shared_ptr<TService>> GetAllInstances()
    {
        QList<std::shared_ptr<TService>> instances;
        for (const auto &instance : ResolveAll(typeid(TService))) {
            instances.append(std::static_pointer_cast<TService>(instance));
        }
        return instances;
    }

    template <typename TService>
    bool HasHandler(const QString &key = {}) const
    {
        return Find(typeid(TService), key) != nullptr;
    }

    /// Removes every registration of TService under `key`.
    template <typename TService>
    void UnregisterHandler(const QString &key = {})
    {
        Unregister(typeid(TService), key);
    }

    /// The instance of a QObject service found by its class name
    /// ("Orzola::ViewModels::Screens::HomeViewModel"); null when none is registered.
    std::shared_ptr<QObject> GetInstanceByName(const QString &className, const QString &key = {});

private:
    struct Registration
    {
        std::type_index type;
        QString key;
        QString typeName;
        bool singleton = false;
        std::function<std::shared_ptr<void>(SimpleContainer &)> factory;
        std::shared_ptr<void> instance;
        QObject *(*toObject)(void *) = nullptr;
    };

    template <typename TService, typename TImplementation>
    static Factory<TService> Build()
    {
        static_assert(std::is_base_of_v<TService, TImplementation>, "The implementation must derive from the service");
        return [](SimpleContainer &container) -> std::shared_ptr<TService> {
            constexpr std::size_t arity = Detail::InjectableArity<TImplementation>();
            return Detail::Construct<TImplementation>(container, std::make_index_sequence<arity>{});
        };
    }

    template <typename TService>
    void Register(bool singleton, const QString &key, Factory<TService> factory)
    {
        Registration registration{typeid(TService),
                                  key,
                                  TypeName(typeid(TService).name()),
                                  singleton,
                                  [factory = std::move(factory)](SimpleContainer &container) {
                                      return std::shared_ptr<void>(factory(container));
                                  },
                                  {},
                                  nullptr};
        if constexpr (std::is_base_of_v<QObject, TService>) {
            registration.typeName = QString::fromLatin1(TService::staticMetaObject.className());
            registration.toObject = [](void *service) -> QObject * { return static_cast<TService *>(service); };
        }
        Add(std::move(registration));
    }

    static QString TypeName(const char *mangledName);
    void Add(Registration registration);
    void Unregister(std::type_index type, const QString &key);
    std::shared_ptr<Registration> Find(std::type_index type, const QString &key) const;
    std::shared_ptr<void> Resolve(std::type_index type, const QString &key);
    QList<std::shared_ptr<void>> ResolveAll(std::type_index type);
    std::shared_ptr<void> Instantiate(const std::shared_ptr<Registration> &registration);

    QList<std::shared_ptr<Registration>> m_registrations;
    QList<const void *> m_resolving;
};

template <typename T>
Detail::ArgumentResolver::operator std::shared_ptr<T>() const
{
    return m_container.GetInstance<T>();
}

} // namespace Orzola::Mvvm
