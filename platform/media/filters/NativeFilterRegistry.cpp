/*
 * Holds a process-wide map from filter name to factory, guarded by one mutex; createNativeFilter
 * copies the factory out under the lock and calls it after releasing it.
 */
#include "platform/media/filters/NativeFilter.h"

#include <map>
#include <mutex>

namespace media {

namespace {

struct FilterFactories {
    std::mutex mutex;
    std::map<std::string, NativeFilterFactory> factories;
};

FilterFactories& filterFactories()
{
    static FilterFactories r;
    return r;
}

}  // namespace

void registerNativeFilter(const std::string& name, NativeFilterFactory factory)
{
    FilterFactories& r = filterFactories();
    std::lock_guard lock(r.mutex);
    // operator[] inserts or overwrites, so the last registration of a name wins.
    r.factories[name] = std::move(factory);
}

bool isNativeFilter(const std::string& name)
{
    FilterFactories& r = filterFactories();
    std::lock_guard lock(r.mutex);
    return r.factories.contains(name);
}

std::unique_ptr<NativeFilter> createNativeFilter(const std::string& name, const std::string& args,
                                                 std::string& error)
{
    // An empty std::function after the lookup means the name was never registered.
    NativeFilterFactory factory;
    {
        FilterFactories& r = filterFactories();
        std::lock_guard lock(r.mutex);
        const auto it = r.factories.find(name);
        if (it != r.factories.end())
            factory = it->second;
    }
    if (!factory) {
        error = "No such filter: '" + name + "'";
        return nullptr;
    }
    // The factory runs outside the lock: it may log, and a log callback may look filters up.
    std::unique_ptr<NativeFilter> filter = factory(args, error);
    // A factory that returns nullptr without saying why still leaves the caller a message naming
    // the filter.
    if (!filter && error.empty())
        error = "Invalid arguments for filter '" + name + "'";
    return filter;
}

}  // namespace media
