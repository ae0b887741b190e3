/*
 * Builds TaskTree nodes for the list tests by filling a TMyRec, passing it to CloneTaskNode with a
 * parent, then setting fields on the new node's own data, mostly its OutFileSet. addMerged and
 * addTrimmed first add their own item with a null parent and then hang child nodes under it, so
 * the children come right after their item. Lengths are in microseconds: 10e6 is 10 s. topCaptions
 * reads the top-level captions back in index order, so a test can compare list order after the
 * code under test has moved items.
 */
#pragma once
// Task trees for the list tests: files, merged items, trimmed items and DVD discs made the
// way the adding, merging and trimming code makes them.

#include "converter/queue/model/TaskTree.h"

#include <QString>

namespace viewtest {

using namespace converter;

// Adds a plain file whose input is /in/name.avi and output /out/name.mp4. Set merged when the node
// is a child of a merged item, as addMerged does.
inline TaskNode* addFile(TaskTree& tree, const QString& name, TaskNode* parent = nullptr,
                         bool merged = false, double lengthUs = 10e6)
{
    TMyRec rec;
    rec.ImageIndex = TaskKind::MediaFile;
    rec.InputFileName = "/in/" + name + ".avi";
    rec.OutputFileName = "/out/" + name + ".mp4";
    rec.Caption = name;
    rec.FileExt = ".mp4";
    // Both lengths start equal; the default 10e6 is 10 s.
    rec.Length = rec.InputLength = lengthUs;
    rec.Merged = merged;
    rec.OutputSize = "1.00MB";
    // The OutFileSet is set on the node's own data after CloneTaskNode, with the same names as the
    // record, and with the file kind as its IFP_FileIndex.
    TaskNode* n = CloneTaskNode(tree, rec, parent);
    n->data().OutFileSet = std::make_unique<TOutFileSet>();
    n->data().OutFileSet->FileName = rec.InputFileName;
    n->data().OutFileSet->OutputFileName = rec.OutputFileName;
    n->data().OutFileSet->IFP_FileIndex = TaskKind::MediaFile;
    return n;
}

// A merged item of the given inputs (each 10 s).
inline TaskNode* addMerged(TaskTree& tree, const QStringList& inputs)
{
    TMyRec rec;
    rec.ImageIndex = TaskKind::MergedItem;
    rec.Caption = "merged";
    rec.FileExt = ".mp4";
    rec.OutputFileName = "/out/merged.mp4";
    // Each input counts 10 s, so three inputs give 30e6.
    rec.Length = rec.InputLength = 10e6 * inputs.size();
    TaskNode* m = CloneTaskNode(tree, rec, nullptr);
    m->data().OutFileSet = std::make_unique<TOutFileSet>();
    m->data().OutFileSet->IFP_FileIndex = TaskKind::MergedItem;
    for (const QString& i : inputs) {
        // Each input becomes a child flagged as merged, and its input path goes into the item's
        // InputFileNameList in the same order.
        addFile(tree, i, m, true);
        m->data().InputFileNameList << "/in/" + i + ".avi";
    }
    return m;
}

// A trimmed item of a task whose kind before trimming was `earlierKind`, with clips of 2 s.
inline TaskNode* addTrimmed(TaskTree& tree, const QString& name, int clips, int earlierKind = TaskKind::MediaFile)
{
    TMyRec rec;
    rec.ImageIndex = TaskKind::TrimmedClips;
    rec.Caption = name;
    rec.InputFileName = "/in/" + name + ".avi";
    rec.OutputFileName = "/out/" + name + "_trim.mp4";
    rec.FileExt = ".mp4";
    // Length is the whole source's 60 s while InputLength sums the clips: 3 clips give 6e6, 6 s.
    rec.Length = 60e6;
    rec.InputLength = 2e6 * clips;
    TaskNode* t = CloneTaskNode(tree, rec, nullptr);
    tree.setCheckType(t, TCheckType::ctCheckBox);
    tree.setCheckState(t, TCheckState::csCheckedNormal);
    t->data().OutFileSet = std::make_unique<TOutFileSet>();
    // IFP_FileIndex keeps the kind from before trimming, while ImageIndex already says
    // TrimmedClips.
    t->data().OutFileSet->IFP_FileIndex = uint8_t(earlierKind);
    for (int i = 0; i < clips; ++i) {
        // Clip i covers seconds 2i to 2i+2, padded to two digits: i = 1 gives
        // "00:00:02.000-00:00:04.000", which is also added to the item's InputFileNameList.
        const QString caption = QString("00:00:%1.000-00:00:%2.000").arg(2 * i, 2, 10, QChar('0')).arg(2 * i + 2, 2, 10, QChar('0'));
        TMyRec c;
        c.ImageIndex = TaskKind::MediaFile;
        c.Caption = caption;
        c.InputFileName = rec.InputFileName;
        c.Length = 60e6;
        c.InputLength = 2e6;
        TaskNode* clip = CloneTaskNode(tree, c, t);
        clip->data().Trimed = true;
        // Clips get no check box, while their trimmed item has one and is checked.
        tree.setCheckType(clip, TCheckType::ctNone);
        t->data().InputFileNameList << caption;
    }
    return t;
}

// A disc node with one DvdTitle child per title, "Title 1" onwards, each with a TDVDItem and
// /out/titleN.mp4; only the titles get an OutFileSet.
inline TaskNode* addDisc(TaskTree& tree, int titles)
{
    TMyRec d;
    d.ImageIndex = TaskKind::DvdDisc;
    d.Caption = "disc";
    TaskNode* disc = CloneTaskNode(tree, d, nullptr);
    for (int i = 0; i < titles; ++i) {
        TMyRec t;
        t.ImageIndex = TaskKind::DvdTitle;
        t.Caption = QString("Title %1").arg(i + 1);
        t.OutputFileName = QString("/out/title%1.mp4").arg(i + 1);
        t.LItem = std::make_shared<TDVDItem>();
        TaskNode* n = CloneTaskNode(tree, t, disc);
        n->data().OutFileSet = std::make_unique<TOutFileSet>();
        n->data().OutFileSet->IFP_FileIndex = TaskKind::DvdTitle;
    }
    return disc;
}

inline QStringList topCaptions(const TaskTree& tree)
{
    QStringList out;
    for (int i = 0; i < tree.topLevelCount(); ++i)
        out << tree.topLevel(i)->data().Caption;
    return out;
}

}  // namespace viewtest
