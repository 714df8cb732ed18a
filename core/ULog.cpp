/*
 * Keeps the named loggers in a lazily created vector of pairs, each a name and the logger it owns.
 * GetLogger creates the registry and the logger on first use, so a lookup after Done starts a new,
 * empty registry.
 */
#include "core/ULog.h"

#include "core/ULogger.h"

#include <QByteArray>

#include <memory>
#include <utility>
#include <vector>

namespace {
using TRegistry = std::vector<std::pair<std::string, std::unique_ptr<TLogger>>>;
std::unique_ptr<TRegistry> Registry;

bool SameName(const std::string& a, const std::string& b)
{
    return qstricmp(a.c_str(), b.c_str()) == 0;
}
}

void TLog::Init()
{
    if (!Registry)
        Registry = std::make_unique<TRegistry>();
}

void TLog::Done()
{
    if (!Registry)
        return;
    for (auto& entry : *Registry)
        entry.second.reset();
    Registry.reset();
}

TLogger* TLog::GetLogger(const std::string& name)
{
    Init();
    for (auto& entry : *Registry)
        if (SameName(entry.first, name))
            return entry.second.get();
    // An unknown name gets a new logger stored under the caller's spelling. Each logger lives on
    // the heap, so its pointer stays valid while the vector grows, until Done.
    Registry->emplace_back(name, std::make_unique<TLogger>());
    return Registry->back().second.get();
}
