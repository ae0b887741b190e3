/*
 * Maps the list counts, the selection and the run state to one flag per command. While a video is
 * being made, only open location, options and share can stay on, and the empty panel follows the
 * counts alone.
 */
#include "album/lists/ListCommands.h"

namespace album {

ListCommands listCommands(const ListFacts& f)
{
    ListCommands c;
    const bool idle = !f.converting;
    c.startAndPreview = f.pictureCount > 0 && idle;
    c.emptyPanelVisible = f.pictureCount == 0 && f.musicCount == 0;
    c.clearAll = idle && (f.pictureCount > 0 || f.musicCount > 0);
    c.clearPictures = idle && f.pictureCount > 0;
    c.clearMusic = idle && f.musicCount > 0;
    c.removeSelected = idle && (f.selectedPictures > 0 || f.selectedMusic > 0);
    c.openFileLocation = f.selectedPictures > 0 || f.selectedMusic > 0;
    c.canEditImage = idle && f.selectedPictures == 1;
    c.addFiles = idle;
    // Each dialog's flag is combined with the list rule, so an unbuilt dialog leaves its command
    // off whatever the lists hold.
    c.editPicture = f.built.pictureEditor && c.canEditImage;
    c.lyricSettings = f.built.lyricSettings && idle;
    c.slideShow = f.built.slideShow && c.startAndPreview;
    c.albumExtras = f.built.albumExtras && idle;
    c.options = f.built.options;
    c.templates = f.built.templates && idle;
    c.encoderSettings = f.built.encoderSettings && idle && f.profileChosen;
    c.share = f.built.share;
    return c;
}

}  // namespace album
