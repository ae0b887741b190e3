/*
 * Probes a batch of inputs on one worker thread and applies each result on the main thread through
 * posted callbacks, so tree changes, counters and signals all happen where the tree lives. start
 * resets the state and launches run, which probes the names in order, after scanning a folder or
 * while reading a DVD. run posts fileStarted, each result and finally finish, which joins the
 * worker and emits finished. cancel sets a flag checked between files and interrupts the probe
 * encoder's open; the destructor cancels and joins.
 */
#include "converter/queue/sources/AddFilesBatch.h"

#include "common/FileNameBytes.h"

#include "common/FolderScan.h"
#include "common/MainThreadHandOff.h"
#include "converter/queue/sources/DvdSources.h"
#include "platform/media/conversion/Encoder.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace converter {

common::FolderScanResult FolderToListNames(const QString& folder, bool recursive, const std::atomic<bool>* cancel)
{
    return common::ScanFolderFiles(folder, QStringLiteral("*.*"), recursive, cancel);
}

AddFilesBatch::AddFilesBatch(TaskTree& tree, ProbeContext context, QObject* parent)
    : QObject(parent), tree_(tree), context_(std::move(context))
{
}

AddFilesBatch::~AddFilesBatch()
{
    cancel();
    if (worker_.joinable())
        worker_.join();
}

void AddFilesBatch::start(Source source, const QStringList& names)
{
    // running_ is cleared only in finish, after the join, so this guard keeps a still-joinable
    // worker_ from being assigned, which would terminate the program.
    if (running_)
        return;
    running_ = true;
    cancel_ = false;
    rejected_.clear();
    lastAddNode_ = nullptr;
    dvdRefusal_.clear();
    done_ = 0;
    // Folder and DVD batches start at 0 and grow as the scan or the disc reports its count. Files
    // and Drop batches start at the name count, and each dropped folder adds its files later.
    maximum_ = source == Source::Files || source == Source::Drop ? int(names.size()) : 0;
    emit maximumChanged(maximum_);
    probeEncoder_ = std::make_unique<media::TFFEncoder>();
    worker_ = std::thread([this, source, names] { run(source, names); });
}

void AddFilesBatch::cancel()
{
    cancel_ = true;
    // A probe still opening its file gives up too.
    if (probeEncoder_)
        probeEncoder_->CancelOpen();
}

void AddFilesBatch::run(Source source, QStringList names)
{
    // The probe encoder is used on this thread only and never started.
    media::TFFEncoder& encoder = *probeEncoder_;
    auto post = [this](auto fn) { common::postToMainThread(this, std::move(fn)); };

    if (source == Source::Dvd) {
        probeDvd(names.value(0));
        post([this] { finish(); });
        return;
    }
    if (source == Source::Folder || source == Source::FolderWithSubfolders) {
        names = takeScan(scanner_(names.value(0), source == Source::FolderWithSubfolders, &cancel_));
    }

    for (const QString& name : names) {
        if (cancel_)
            break;
        if (source != Source::Drop) {
            probeOne(name, encoder);
            continue;
        }
        // A name that is not UTF-8 is reached through its bytes.
        const QFileInfo fi(common::openablePath(name));
        // A dropped name that is neither a folder nor a file is skipped silently, not added to the
        // rejected list.
        if (fi.isDir()) {
            // The folder's own files join the batch; it does not count as a file itself.
            const QStringList files = takeScan(scanner_(name, false, &cancel_));
            for (const QString& f : files) {
                if (cancel_)
                    break;
                probeOne(f, encoder);
            }
        } else if (fi.isFile()) {
            probeOne(name, encoder);
        }
    }
    post([this] { finish(); });
}

QStringList AddFilesBatch::takeScan(const common::FolderScanResult& scan)
{
    const int count = int(scan.files.size());
    const QStringList unreadable = scan.unreadable;
    common::postToMainThread(this, [this, count, unreadable] {
        rejected_ += unreadable;
        // The counters and the rejected list are changed only on the main thread, so the scan's
        // numbers are copied into the callback rather than touched from the worker.
        maximum_ += count;
        emit maximumChanged(maximum_);
    });
    return scan.files;
}

void AddFilesBatch::probeOne(const QString& name, media::TFFEncoder& encoder)
{
    common::postToMainThread(this, [this, name] { emit fileStarted(name); });
    // The result is held in a shared pointer so the posted callback can be copied, and applyResult
    // can still move the ProbedSource out of it.
    auto result = std::make_shared<ProbedSource>(ProbeSource(name, context_, encoder));
    // A probe the cancel interrupted says nothing about the file.
    if (cancel_)
        return;
    common::postToMainThread(this, [this, result] { applyResult(result); });
}

void AddFilesBatch::probeDvd(const QString& path)
{
    common::postToMainThread(this, [this, path] { emit fileStarted(path); });
    auto disc = std::make_shared<DvdDiscTitles>();
    try {
        *disc = ReadDvdTitles(path, &cancel_, [this](int done, int count) {
            common::postToMainThread(this, [this, done, count] {
                // The disc's title count replaces maximum_ outright, since a Dvd batch starts with
                // no name count.
                maximum_ = count;
                emit maximumChanged(count);
                emit fileDone(done, count);
            });
        });
    } catch (const std::exception& e) {
        // A disc the reader chokes on is a disc without titles.
        *disc = DvdDiscTitles{};
        disc->error = QString::fromLocal8Bit(e.what());
    }
    if (cancel_ || disc->cancelled)
        return;
    common::postToMainThread(this, [this, path, disc] {
        const DvdAddResult r = AddDVDTitlesToList(tree_, path, *disc, context_);
        if (r.root)
            emit dvdAdded(r.root);
        else
            dvdRefusal_ = r.errorText;
    });
}

void AddFilesBatch::applyResult(std::shared_ptr<ProbedSource> result)
{
    // A receiver may end the batch (or its owner) from inside a signal.
    const QPointer<AddFilesBatch> self(this);
    switch (result->outcome) {
    case ProbedSource::Outcome::Ready:
        if (TaskNode* node = AddProbedFileNode(tree_, std::move(*result), context_.outputFolder)) {
            lastAddNode_ = node;
            emit nodeAdded(node);
        }
        break;
    case ProbedSource::Outcome::Rejected:
        rejected_.append(result->fileName);
        break;
    case ProbedSource::Outcome::Refused:
        emit probeRefused(result->errorText);
        break;
    }
    if (!self)
        return;
    ++done_;
    // The maximum shown is at least done_, so the gauge never exceeds its range: 7 done of 5 known
    // shows 7 of 7.
    emit fileDone(done_, std::max(done_, maximum_));
}

void AddFilesBatch::finish()
{
    // finish is the last callback run posts, so the worker is at the end of run and the join does
    // not wait on further probing.
    if (worker_.joinable())
        worker_.join();
    running_ = false;
    // The last node may have gone while the batch ran.
    if (lastAddNode_) {
        // The stored pointer is only compared against the tree's current nodes, never
        // dereferenced, so a node removed during the batch is safely dropped.
        const auto nodes = tree_.nodes();
        if (std::find(nodes.begin(), nodes.end(), lastAddNode_) == nodes.end())
            lastAddNode_ = nullptr;
    }
    emit finished();
}

}  // namespace converter
