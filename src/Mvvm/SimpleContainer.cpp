/*
 * Keeps registrations in the order they were added and builds instances from them on demand.
 * Lookups for a single instance walk from the back, so the newest match wins, while ResolveAll()
 * gives every match of a type, oldest first. They all end in Instantiate(), which reuses
 * singletons and tracks what is being built, since a factory receives the container and may ask it
 * for more.
 */
#include "Mvvm/SimpleContainer.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>

namespace Orzola::Mvvm {

namespace {

// Takes the registration off the list of those being built however the building ends.
struct ResolvingGuard
{
    QList<const void *> &resolving;
    // Removing the last entry is enough, because nested builds end in reverse order.
    ~ResolvingGuard() { resolving.removeLast(); }
};

} // namespace

std::shared_ptr<QObject> SimpleContainer::GetInstanceByName(const QString &className, const QString &key)
{
    for (auto it = m_registrations.crbegin(); it != m_registrations.crend(); ++it) {
        // The copy keeps the registration alive while its factory runs, even if that factory
        // unregisters it.
        const std::shared_ptr<Registration> registration = *it;
        // Without `toObject` there is no way to a QObject, so such a registration is passed over.
        // No match gives null here, where Resolve() throws.
        if (registration->toObject && registration->typeName == className && registration->key == key) {
            const std::shared_ptr<void> instance = Instantiate(registration);
            // The result points at the QObject part but shares ownership of the whole instance.
            return std::shared_ptr<QObject>(instance, registration->toObject(instance.get()));
        }
    }
    return nullptr;
}

QString SimpleContainer::TypeName(const char *mangledName)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 ? demangled : mangledName);
    // The demangler allocates its result with malloc; on failure it is null, which free accepts.
    std::free(demangled);
    return name;
}

void SimpleContainer::Add(Registration registration)
{
    m_registrations.append(std::make_shared<Registration>(std::move(registration)));
}

void SimpleContainer::Unregister(std::type_index type, const QString &key)
{
    m_registrations.removeIf([&](const std::shared_ptr<Registration> &registration) {
        return registration->type == type && registration->key == key;
    });
}

std::shared_ptr<SimpleContainer::Registration> SimpleContainer::Find(std::type_index type, const QString &key) const
{
    for (auto it = m_registrations.crbegin(); it != m_registrations.crend(); ++it) {
        if ((*it)->type == type && (*it)->key == key) {
            return *it;
        }
    }
    return nullptr;
}

std::shared_ptr<void> SimpleContainer::Resolve(std::type_index type, const QString &key)
{
    if (const auto registration = Find(type, key)) {
        return Instantiate(registration);
    }
    QString what = TypeName(type.name());
    if (!key.isEmpty()) {
        what += QStringLiteral(" with the key ") + key;
    }
    throw std::logic_error("No registration in the container for " + what.toStdString());
}

QList<std::shared_ptr<void>> SimpleContainer::ResolveAll(std::type_index type)
{
    // Matches are copied before any is built, because a factory that changes the registrations
    // would disturb a walk over the list itself.
    QList<std::shared_ptr<Registration>> matching;
    for (const auto &registration : std::as_const(m_registrations)) {
        if (registration->type == type) {
            matching.append(registration);
        }
    }
    QList<std::shared_ptr<void>> instances;
    for (const auto &registration : std::as_const(matching)) {
        instances.append(Instantiate(registration));
    }
    return instances;
}

std::shared_ptr<void> SimpleContainer::Instantiate(const std::shared_ptr<Registration> &registration)
{
    if (registration->instance) {
        return registration->instance;
    }
    // If a first factory asks for a second and that one asks for the first, the list holds both
    // when the first comes up again, and this throws instead of recursing endlessly.
    if (m_resolving.contains(registration.get())) {
        throw std::logic_error("Circular dependency while building " + registration->typeName.toStdString());
    }
    m_resolving.append(registration.get());
    const ResolvingGuard guard{m_resolving};
    std::shared_ptr<void> instance = registration->factory(*this);
    if (registration->singleton) {
        // Stored only after the factory has succeeded, so a failed singleton is tried again at the
        // next request.
        registration->instance = instance;
    }
    return instance;
}

} // namespace Orzola::Mvvm
