#include "HeldFiles.h"

#include "NativePath.h"

#include <map>
#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace {

std::mutex& guard()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::pair<std::uint64_t, std::uint64_t>, int>& counts()
{
    static std::map<std::pair<std::uint64_t, std::uint64_t>, int> held;
    return held;
}

} // namespace

std::optional<HeldFiles::Id> HeldFiles::Identify(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(NativePath::ToNative(path).constData(), &st) != 0)
        return std::nullopt;
    return Id{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

void HeldFiles::Add(const Id& id)
{
    const std::lock_guard<std::mutex> lock(guard());
    ++counts()[{id.device, id.inode}];
}

void HeldFiles::Remove(const Id& id)
{
    const std::lock_guard<std::mutex> lock(guard());
    auto it = counts().find({id.device, id.inode});
    if (it != counts().end() && --it->second <= 0)
        counts().erase(it);
}

int HeldFiles::Count(const Id& id)
{
    const std::lock_guard<std::mutex> lock(guard());
    auto it = counts().find({id.device, id.inode});
    return it == counts().end() ? 0 : it->second;
}

int HeldFiles::Count(const QString& path)
{
    const std::optional<Id> id = Identify(path);
    return id ? Count(*id) : 0;
}
