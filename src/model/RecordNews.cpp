#include "RecordNews.h"

#include "engine/KnownFile.h"
#include "platform/ContentWrites.h"
#include "platform/ExceptionBarrier.h"

#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <map>
#include <vector>

namespace {

// Every listener, in the order it began to listen; windows live on one thread.
std::vector<RecordNews*>& listeners()
{
    static std::vector<RecordNews*> all;
    return all;
}

// A burst of writes (another program's commit, a copy) is looked at once, after
// it, and not at every write: the look waits for the file's lock no longer than
// any read.
int lookDelayMs = 150;

QTimer& lookTimer()
{
    static QTimer* timer = [] {
        auto* t = new QTimer();
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, t, [] { RecordNews::LookNow(); });
        return t;
    }();
    return *timer;
}

void written()
{
    if (!lookTimer().isActive())
        lookTimer().start(lookDelayMs);
}

// Other programs' saves told so far, by file.
std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t>& told()
{
    static std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> saves;
    return saves;
}

} // namespace

int RecordNews::SetLookDelayMs(int ms)
{
    return std::exchange(lookDelayMs, ms);
}

// A question waiting for its answer runs its own event loop: the windows under
// it are in the middle of what asked it, and learn of the save once it is answered.
void RecordNews::LookNow()
{
    if (QGuiApplication::modalWindow() != nullptr) {
        written();
        return;
    }
    std::vector<HeldFiles::Id> files;
    for (const RecordNews* listener : listeners())
        if (listener->file_ && std::find(files.begin(), files.end(), *listener->file_) == files.end())
            files.push_back(*listener->file_);
    for (const HeldFiles::Id& file : files) {
        const std::shared_ptr<KnownFile> known = KnownFile::Of(file);
        known->LookForSaves();
        std::uint64_t& before = told()[{file.device, file.inode}];
        const std::uint64_t now = known->OthersSaves();
        if (now == before)
            continue;
        before = now;
        // Told as from no window: every listener on the file hears it.
        RecordNews from;
        from.file_ = file;
        ExceptionBarrier::Run([&] { from.Tell({QString(), 0, Change::SavedElsewhere}); });
        from.file_.reset();
    }
}

RecordNews::~RecordNews()
{
    Stop();
}

// The file is told by what the path leads to when the window opens it: two paths
// or a link to one file are one file, and a file put in its place later is another.
void RecordNews::Listen(const QString& path, Receiver receiver)
{
    Stop();
    file_ = HeldFiles::Identify(path);
    if (!file_)
        return;
    receiver_ = std::move(receiver);
    listeners().push_back(this);
    // The first news of another program's save is one that comes after this.
    const std::uint64_t seen = KnownFile::Of(*file_)->OthersSaves();
    if (Others() == 0)
        told()[{file_->device, file_->inode}] = seen;
    else
        told().try_emplace({file_->device, file_->inode}, seen);
    ContentWrites::Notify(written);
}

void RecordNews::Stop()
{
    auto& all = listeners();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    file_.reset();
    receiver_ = nullptr;
}

// A window that hears the news may stop listening meanwhile (it closes): each is
// looked for again before it is told.
void RecordNews::Tell(const Item& item) const
{
    if (!file_)
        return;
    std::vector<RecordNews*> others;
    for (RecordNews* listener : listeners())
        if (listener != this && listener->file_ == file_)
            others.push_back(listener);
    for (RecordNews* listener : others) {
        const auto& all = listeners();
        if (std::find(all.begin(), all.end(), listener) != all.end() && listener->receiver_)
            listener->receiver_(item);
    }
}

int RecordNews::Others() const
{
    if (!file_)
        return 0;
    return int(std::count_if(listeners().begin(), listeners().end(),
                             [this](const RecordNews* l) { return l != this && l->file_ == file_; }));
}
