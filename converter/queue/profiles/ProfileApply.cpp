/*
 * Gives queue tasks a new output profile and recomputes what hangs on it: the extension, the size
 * estimate, a unique output name and a recheck of the chosen audio. ApplyProfileToTask does the
 * work for one task. SettingsApplyToAll runs it over every node of the tree, and
 * ApplyChosenProfile runs it over the selection after its guards. OpenProfileEditor runs the
 * editor through a callback and then hands over to ApplyChosenProfile. Changed nodes are reported
 * through notifyChanged so the window can repaint them.
 */
#include "converter/queue/profiles/ProfileApply.h"

#include "converter/queue/options/SourceFit.h"
#include "converter/queue/profiles/ProfileCatalog.h"
#include "converter/queue/profiles/ProfileLine.h"
#include "converter/queue/profiles/UniqueOutputName.h"
#include "converter/queue/sources/AudioTrackChoice.h"
#include "converter/queue/sources/DvdSources.h"

namespace converter {
namespace {

// Takes the part after the last '/' and drops the last extension, so "/x/a.b.avi" gives "a.b". A
// name with no dot, or a path with no '/', is kept whole.
QString baseNameOf(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// A task's chosen sound checked against the profile it was just given: a file's line or a
// DVD title's, by the rule of the choice.
QString recheckChosenAudio(TaskTree& tree, TaskNode& node) {
    TMyRec& rec = node.data();
    // A media file is rechecked against its own line. Every other kind goes through the DVD check,
    // which also needs the tree.
    const AudioRefusal refusal =
        rec.ImageIndex == TaskKind::MediaFile ? RecheckFileAudioChoice(rec) : RecheckDvdAudioChoice(tree, node);
    return refusal == AudioRefusal::None ? QString()
                                         : TaskSourceName(rec) + QStringLiteral(": ") + AudioRefusalText(refusal);
}

}  // namespace

std::unique_ptr<TOutFileSet> NewOutFileSet(const TEditDefaults& defaults,
                                           const ProfileCatalog& catalog) {
    auto set = std::make_unique<TOutFileSet>(defaults);
    set->ProfileStr = catalog.currentProfileLine();
    set->cbxProfile1ItemIndex = catalog.categoryIndex();
    set->cbxProfile2ItemIndex = catalog.profileIndex();
    return set;
}

QString EstimatedOutputSize(const TOutputProfileOptions& profile, double inputLengthMicroseconds) {
    // One "MB" of the estimate is 1 024 000 bytes, as the program always showed it.
    const double mb = GetVedioBitRate(profile) * (inputLengthMicroseconds / 1000000.0) / 8 /
                      1000 / 1024;
    // Worked: a rate of 1 024 000 and 60 000 000 µs give 1 024 000 × 60 / 8 / 1000 / 1024 = 7.50,
    // shown as "7.50MB".
    return QString::asprintf("%.2fMB", mb);
}

bool TakesApplyToAll(const TaskNode& node) {
    const TMyRec& rec = node.data();
    // A null OutFileSet also excludes the node, which keeps the dereference in ApplyProfileToTask
    // valid for callers that check this first.
    return rec.ImageIndex != TaskKind::DvdDisc && !rec.Merged && rec.OutFileSet;
}

QString ApplyProfileToTask(TaskTree& tree, TaskNode& node, const QString& line, int category, int profile,
                           const QString& outputFolder) {
    TMyRec& rec = node.data();
    TOutFileSet& set = *rec.OutFileSet;
    QString folder = outputFolder;
    // An empty folder stays empty and gives a bare file name; "/out" becomes "/out/".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    if (!(set.ProfileStr == line)) set.ProfileStr = line;
    // A profile the user applies brings its own frame for the subtitle too.
    set.SubtitleFrameWidth = set.SubtitleFrameHeight = 0;
    set.cbxProfile1ItemIndex = category;
    set.cbxProfile2ItemIndex = profile;
    rec.FileExt = GetProfileExt(set.ProfileStr.options());
    rec.OutputSize = EstimatedOutputSize(set.ProfileStr.options(), rec.InputLength);

    // The node's own name is cleared first so it does not count as taken by itself.
    const QString wanted = folder + baseNameOf(set.OutputFileName) + rec.FileExt;
    rec.OutputFileName.clear();
    const QString unique = MakeUniqueOutputName(
        wanted, [&tree](const QString& path) { return tree.isOutputFileInList(path); });
    rec.OutputFileName = unique;
    set.OutputFileName = unique;
    // Run last, after the line is stored, so the check sees the new profile.
    return recheckChosenAudio(tree, node);
}

int SettingsApplyToAll(TaskTree& tree, const QString& line, int category, int profile,
                       const QString& outputFolder, QStringList* audioRefusals) {
    int count = 0;
    // Walks every node in the tree, not a selection; each node that takes the line is notified and
    // counted.
    for (TaskNode* node : tree.nodes()) {
        if (!TakesApplyToAll(*node)) continue;
        const QString refusal = ApplyProfileToTask(tree, *node, line, category, profile, outputFolder);
        if (!refusal.isEmpty() && audioRefusals) *audioRefusals << refusal;
        tree.notifyChanged(node);
        ++count;
    }
    return count;
}

ProfileApplyResult ApplyChosenProfile(TaskTree& tree, const std::vector<TaskNode*>& selected,
                                      const ProfileCatalog& catalog,
                                      const ProfileApplyState& state) {
    ProfileApplyResult result;
    // The guards run in order. Nothing changes during a run. A change that came neither from a
    // combo nor from the editor is ignored. Nothing happens while Start is disabled or the tree is
    // empty.
    if (state.converting) return result;
    if (!state.profileComboHasFocus && !state.editorAsked) return result;
    if (!state.startEnabled || !tree.hasNodes()) return result;

    const int category = catalog.categoryIndex();
    const int profile = catalog.profileIndex();

    for (TaskNode* node : selected) {
        if (!TakesApplyToAll(*node)) continue;
        // The editor has already stored the line it asked for in the task.
        const QString line = state.editorAsked ? node->data().OutFileSet->ProfileStr.text()
                                               : catalog.table().cell(category, profile);
        const QString refusal = ApplyProfileToTask(tree, *node, line, category, profile, state.outputFolder);
        if (!refusal.isEmpty()) {
            result.audioRefusals << refusal;
            result.audioReset.push_back(node);
        }
        result.applied = true;
    }
    // The audio list is the window's to fill again from the focused task's own choice.
    for (TaskNode* node : selected) tree.notifyChanged(node);
    return result;
}

ProfileApplyResult OpenProfileEditor(TaskTree& tree, const std::vector<TaskNode*>& selected,
                                     ProfileCatalog& catalog, ProfileApplyState state,
                                     TaskNode* focused, bool editEnabled,
                                     const ProfileEditorRunner& runner) {
    if (!runner) return {};
    ProfileEditorRequest request;
    request.categoryIndex = catalog.categoryIndex();
    request.profileIndex = catalog.profileIndex();
    request.emptyOpenMode = !editEnabled;
    if (editEnabled && focused) request.outFileSet = focused->data().OutFileSet.get();
    const ProfileEditorResult chosen = runner(request);
    if (!chosen.accepted) return {};
    // The category is set first because setCategoryIndex refills the profile list and picks its
    // first profile, which would overwrite an earlier profile choice. An out-of-range index is
    // ignored by either setter.
    catalog.setCategoryIndex(chosen.categoryIndex);
    catalog.setProfileIndex(chosen.profileIndex);
    // state is a copy, so this flag stays local. It lets ApplyChosenProfile pass its focus guard
    // and take each task's stored line.
    state.editorAsked = true;
    return ApplyChosenProfile(tree, selected, catalog, state);
}

}  // namespace converter
