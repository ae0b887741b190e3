/*
 * Holds the album maker's interface texts: a built-in array of section, key and English text that
 * seeds a text table; the shared table that a language file fills; and a set of Chinese texts kept
 * apart from any table. Callers read through albumTexts(), which LoadLanguageFile fills.
 * englishDefault and contains answer from private tables that only ever hold the built-in rows, so
 * a loaded language never changes what they return. The fixed texts are built once on first use
 * and are not looked up by section or key, so no language file reaches them.
 */
#include "album/render/texts/AlbumTexts.h"


namespace album {

namespace {

// Each row is a section, a key and the English text. The same key may appear under several
// sections, as AddImageFile does under Menu and ToolBar. In menu and button texts an ampersand
// puts the mnemonic on the next letter, and a doubled one, as in tab2Caption, shows a single
// ampersand. The %s, %d, %.1f, %.2f and %% marks are printf-style, so in Status.Converting a
// progress of 37.5 reads 37.50%. Dialog.SmallScreen's %s gets two LF CR breaks from
// smallScreenText, which falls back to this English text when a loaded text does not fit.
constexpr AlbumTextEntry kEntries[] = {
    // [Menu]
    {"Menu", "File", "&File"},
    {"Menu", "AddImageFile", "Add &Picture File(s)..."},
    {"Menu", "AddAudioFile", "Add &Music File(s)..."},
    {"Menu", "OpenOutputFolder", "Open &Output Folder"},
    {"Menu", "OpenFileLocation", "Open File &Location"},
    {"Menu", "Exit", "E&xit"},
    {"Menu", "Edit", "&Edit"},
    {"Menu", "RemoveSelected", "&Remove Selected"},
    {"Menu", "EditImage", "Edit Image"},
    {"Menu", "ClearAll", "&Clear All"},
    {"Menu", "ClearAllImages", "Clear All Image(s)"},
    {"Menu", "ClearAllAudios", "Clear All Music(s)"},
    {"Menu", "Actions", "&Actions"},
    {"Menu", "StartConverter", "&Start"},
    {"Menu", "StopConverter", "St&op"},
    {"Menu", "StartPreview", "Pre&view"},
    {"Menu", "Pause", "&Pause"},
    {"Menu", "Resume", "&Resume"},
    {"Menu", "Help", "&Help"},
    {"Menu", "HelpContent", "&Help Content"},
    {"Menu", "Homepage", "Home&page"},
    {"Menu", "Checkforupdates", "&Check for Updates"},
    {"Menu", "About", "&About"},
    {"Menu", "SPHint", "Preview output effect"},
    {"Menu", "SCHint1", "begin to create a video album"},
    {"Menu", "SCHint2", "To stop production"},
    // [ToolBar]
    {"ToolBar", "AddImageFile", "Add Pictures"},
    {"ToolBar", "AddImageFileHint", "Add picture files to the picture list"},
    {"ToolBar", "AddAudioFile", "Add Music"},
    {"ToolBar", "AddAudioFileHint", "Add music files to the music list"},
    {"ToolBar", "EditImage", "Edit"},
    {"ToolBar", "EditImageHint1", "Edit the selected picture"},
    {"ToolBar", "RemoveSelected", "Remove"},
    {"ToolBar", "RemoveSelectedHint", "Remove the selected files from the list"},
    {"ToolBar", "Options", "Options"},
    {"ToolBar", "OptionsHint", "Set the options of the program"},
    {"ToolBar", "StartPreview", "Preview"},
    {"ToolBar", "StartConvert", "Start"},
    {"ToolBar", "StopConvert", "Stop"},
    {"ToolBar", "LRCSet", "Set Lyrics"},
    {"ToolBar", "LRCSetHint", "Select the file in the music list , @add the lyrics of the corresponding"},
    // [List]
    {"List", "Columns00", "Pictures File"},
    {"List", "Columns01", "Format"},
    {"List", "Columns02", "Size"},
    {"List", "Columns03", "Transition effects"},
    {"List", "Columns10", "Music File"},
    {"List", "Columns11", "Format"},
    {"List", "Columns12", "Length"},
    {"List", "Columns13", "Lyric"},
    {"List", "DrapHint", "Drag the file you can adjust the file order"},
    // [Status]
    {"Status", "Ready", "Ready"},
    {"Status", "Finished", "Conversion is completed"},
    {"Status", "Stoped", "Conversion is Stoped"},
    {"Status", "Converting", "Progress: %.2f%% , Duration: %s , Time Elapsed / Remaining: %s , Size: %.2f MB"},
    // [Main]
    {"Main", "Preview", "Preview window"},
    {"Main", "VideoEncoder", "Video Encoder"},
    {"Main", "FrameRate", "Frame Rate"},
    {"Main", "AudioEncoder", "Audio Encoder"},
    {"Main", "Resolution", "Resolution"},
    {"Main", "Output", "Output"},
    {"Main", "OutputFolder", "Output : "},
    {"Main", "OPen", "Open"},
    {"Main", "Cancel", "Cancel"},
    {"Main", "OK", "OK"},
    {"Main", "Settings", "Settings..."},
    {"Main", "AddCapton", "Add File"},
    {"Main", "InputText", "Please enter the text in here"},
    {"Main", "AudioFiles", "Music Files"},
    {"Main", "VideoFiles", "Video Files"},
    {"Main", "AllFiles", "All Files"},
    // [Dialog]
    {"Dialog", "AllSupportedFile", "All Supported File"},
    {"Dialog", "ImageFormat", "Image File"},
    {"Dialog", "StopCurConver", "The current conversion is not yet complete, stop it  now?"},
    {"Dialog", "FileError", "File Error ! Please re-run the software and try again ."},
    {"Dialog", "NotSupImage", "Does not support this picture files !"},
    {"Dialog", "LoadLibErr", " Cannot find files, Load library error!"},
    {"Dialog", "Error", "Error"},
    {"Dialog", "NotAudio", "No audio stream in the input file !"},
    {"Dialog", "FindNewVer", "Detected a new version of the software ! Please download and install the latest version ."},
    {"Dialog", "LastVer", "The current version is the latest version of the software ."},
    {"Dialog", "ConnectErr", "Failed to Connect to the server , possibly a network problem or your computer is not connected to the Internet !"},
    // Followed by a line with the folder.
    {"Dialog", "OpenFolderFailed", "No file manager could open the folder:"},
    // The after-making action's name; followed by a blank line and the system's words.
    {"Dialog", "PowerActionFailed", "The action after making, \"%s\", could not be carried out:"},
    {"Dialog", "TemplatePreviewFailed", "The preview of the template cannot be loaded:"},
    {"Dialog", "Finished", "Video album production is completed !"},
    // Shown after "Error : " when the first music file cannot be opened.
    {"Dialog", "NoAudioFile", "The music file cannot be opened ! Please check the music file and try again ."},
    {"Dialog", "ApplyToAll", "When adding text or image to all files, they perhaps appear on different positions, since they have different sizes."},
    {"Dialog", "SaveChanged", "Do you want to save the changes have been made ?"},
    {"Dialog", "SelectImage", "Please select the image file you want to edit in the list !"},
    {"Dialog", "AddImage", "Please add a picture file to the list !"},
    {"Dialog", "LoadList", "Whether to reinstate the list of files and their parameter settings saved in the last program exit ?"},
    {"Dialog", "AddMusicFirst", "Please add a music file , and then set the lyrics of the corresponding."},
    {"Dialog", "SelectMusicFirst", "Please selected the music files need to set up the lyrics !"},
    {"Dialog", "SmallScreen", "The current operating system display resolution is too low, the software interface may display incomplete , %splease adjust the resolution to 1024 * 768 or higher ."},
    {"Dialog", "RemovedFiles", "Please select in the list that you want to remove one or more files."},
    {"Dialog", "ErrorLRC", "Lyrics open file error! The lyrics format is not recognized."},
    {"Dialog", "ChangeTemplate", "Are you sure to use the setting of the template of \" %s \" to all image ?"},
    {"Dialog", "NoCheckedImage", "Please tick at least one picture in the picture list !"},
    // [Editfrm]
    {"Editfrm", "Caption", "Image Editing"},
    {"Editfrm", "TranEff", "Transition effect"},
    {"Editfrm", "Preview", "Preview"},
    {"Editfrm", "AddText", "Add Text"},
    {"Editfrm", "Text", "Text"},
    {"Editfrm", "Left", "Left"},
    {"Editfrm", "Top", "Top"},
    {"Editfrm", "AddImage", "Add Image"},
    {"Editfrm", "Image", "Image"},
    {"Editfrm", "Transparency", "Transparency : "},
    {"Editfrm", "Description", "( Smaller and more transparent )"},
    {"Editfrm", "TranBGclr", "Transparent background colour"},
    {"Editfrm", "ApplyToAll", "Apply to all"},
    {"Editfrm", "ApplyToAll0", "All parameters"},
    {"Editfrm", "ApplyToAll1", "Transition effect"},
    {"Editfrm", "ApplyToAll2", "Text"},
    {"Editfrm", "ApplyToAll3", "Pictures"},
    {"Editfrm", "ApplyToAll4", "Horizontal flip"},
    {"Editfrm", "ApplyToAll5", "Vertical flip"},
    {"Editfrm", "ApplyToAll6", "Rotation"},
    {"Editfrm", "ApplyToAll7", "Frame"},
    {"Editfrm", "ApplyToAll8", "Display mode"},
    {"Editfrm", "Display0", "Static display"},
    {"Editfrm", "Display1", "dynamic display - the effect of pushing lens to top left"},
    {"Editfrm", "Display2", "dynamic display - the effect of pushing lens to bottom left"},
    {"Editfrm", "Display3", "dynamic display - the effect of pushing lens to bottom right"},
    {"Editfrm", "Display4", "dynamic display - the effect of pushing lens to top right"},
    {"Editfrm", "Display5", "dynamic display - the effect of pushing lens to middle"},
    {"Editfrm", "Display6", "dynamic display - the effect of pushing lens to left"},
    {"Editfrm", "Display7", "dynamic display - the effect of pushing lens to bottom"},
    {"Editfrm", "Display8", "dynamic display - the effect of pushing lens to right"},
    {"Editfrm", "Display9", "dynamic display - the effect of pushing lens to top"},
    {"Editfrm", "Display10", "dynamic display - the effect of pulling lens to top left"},
    {"Editfrm", "Display11", "dynamic display - the effect of pulling lens to bottom left"},
    {"Editfrm", "Display12", "dynamic display - the effect of pulling lens to bottom right"},
    {"Editfrm", "Display13", "dynamic display - the effect of pulling lens to top right"},
    {"Editfrm", "Display14", "dynamic display - the effect of pulling lens to middle"},
    {"Editfrm", "Display15", "dynamic display - the effect of pulling lens to left"},
    {"Editfrm", "Display16", "dynamic display - the effect of pulling lens to bottom"},
    {"Editfrm", "Display17", "dynamic display - the effect of pulling lens to right"},
    {"Editfrm", "Display18", "dynamic display - the effect of pulling lens to top"},
    {"Editfrm", "Display19", "dynamic display - the effect of moving lens parallel to top left"},
    {"Editfrm", "Display20", "dynamic display - the effect of moving lens parallel to left"},
    {"Editfrm", "Display21", "dynamic display - the effect of moving lens parallel to bottom left"},
    {"Editfrm", "Display22", "dynamic display - the effect of moving lens parallel to bottom"},
    {"Editfrm", "Display23", "dynamic display - the effect of moving lens parallel to bottom right"},
    {"Editfrm", "Display24", "dynamic display - the effect of moving lens parallel to right"},
    {"Editfrm", "Display25", "dynamic display - the effect of moving lens parallel to top right"},
    {"Editfrm", "Display26", "dynamic display - the effect of moving lens parallel to top"},
    {"Editfrm", "Horizontal", "Horizontal flip"},
    {"Editfrm", "Vertical", "Vertical flip"},
    {"Editfrm", "Rotation", "Rotation"},
    {"Editfrm", "TurnRight", "Turn Right 90°"},
    {"Editfrm", "TurnLeft", "Turn Left 90°"},
    {"Editfrm", "180", "Rotated 180°"},
    {"Editfrm", "Waitting", "Is applied to all files , please wait ..."},
    {"Editfrm", "tab1Caption", "Transition Effects"},
    {"Editfrm", "tab2Caption", "Rotate && Flip"},
    {"Editfrm", "tab3Caption", "Add Text"},
    {"Editfrm", "tab4Caption", "Add Image"},
    {"Editfrm", "tab5Caption", "Add a Frame"},
    {"Editfrm", "Pro", "<<Previous"},
    {"Editfrm", "Next", "Next>>"},
    {"Editfrm", "Apply", "Apply"},
    {"Editfrm", "HTensile", "Stretch horizontally"},
    {"Editfrm", "VTensile", "Stretch vertically"},
    {"Editfrm", "Proportion", "Keep proportion"},
    {"Editfrm", "EnableBorder", "Enable frame"},
    {"Editfrm", "MoreBorder", "More frames..."},
    {"Editfrm", "AddTextHint", "Add text to the picture"},
    {"Editfrm", "AddEdgeHint", "Add a frame to the picture"},
    {"Editfrm", "Delete", "Delete"},
    {"Editfrm", "Up", "Up"},
    {"Editfrm", "Down", "Down"},
    {"Editfrm", "DisplayMode", "Display mode"},
    {"Editfrm", "Separator", "The text cannot contain \"|%|\", \"|&|\" or \"&\"."},
    {"Editfrm", "SeparatorFile", "The picture file's name cannot contain \"|%|\", \"|&|\" or \"&\"."},
    {"Editfrm", "RimMissing", "The frame file \"%s\" cannot be found; the picture is shown without a frame."},
    {"Editfrm", "FontMissing", "The font \"%s\" is not installed; \"%s\" is used."},
    // [Rims]: the names of the rim frames the program ships, keyed by their file name without blanks.
    {"Rims", "PlainWhite", "Plain White"},
    {"Rims", "PlainBlack", "Plain Black"},
    {"Rims", "RoundedWhite", "Rounded White"},
    {"Rims", "RoundedGold", "Rounded Gold"},
    {"Rims", "RoundedPink", "Rounded Pink"},
    {"Rims", "FilmStrip", "Film Strip"},
    {"Rims", "DoubleBlue", "Double Blue"},
    {"Rims", "DoubleGreen", "Double Green"},
    // [Optionsfrm]
    {"Optionsfrm", "Caption", "Options"},
    {"Optionsfrm", "AfterDone", "After Conversion Done "},
    {"Optionsfrm", "AfterDone0", "No Action"},
    {"Optionsfrm", "AfterDone1", "Open Output Folder"},
    {"Optionsfrm", "AfterDone2", "Exit"},
    {"Optionsfrm", "AfterDone3", "Shutdown"},
    {"Optionsfrm", "AfterDone4", "Hibernation"},
    {"Optionsfrm", "AfterDone5", "Standby"},
    {"Optionsfrm", "OutputMode", "Output mode"},
    {"Optionsfrm", "PicLengther", "If the music show time is shorter than the pictures' :"},
    {"Optionsfrm", "PicL0", "Play music as a continuous loop across the picture show time"},
    {"Optionsfrm", "PicL1", "Once the music playing is finished, stop picture show (the picture may not show completely)"},
    {"Optionsfrm", "PicL2", "Automatically reduce picture show time to sync up with the music playing time"},
    {"Optionsfrm", "PicL3", "Do nothing"},
    {"Optionsfrm", "AutoDetect", "Automatically detect the latest version"},
    {"Optionsfrm", "Output", "Output Folder :"},
    {"Optionsfrm", "MusicLonger", "If the music show time is longer than the pictures' :"},
    {"Optionsfrm", "MusicLonger0", "Once the picture show time is finished, stop output"},
    {"Optionsfrm", "MusicLonger1", "Show picutures as a continuous loop across the playing of music"},
    {"Optionsfrm", "MusicLonger2", "Automatically increase pictures show time to sync up with music playing time"},
    {"Optionsfrm", "SelOutPutDir", "Select Output Folder"},
    {"Optionsfrm", "ReSelect", "The output folder is invalid , please re-select a valid folder !"},
    {"Optionsfrm", "SelCDROM", "The output folder can not select the CD-ROM !"},
    {"Optionsfrm", "NotWritable", "The output folder cannot be written to, please select another folder !"},
    {"Optionsfrm", "SaveLoadList", "Automatically save the current list before Exit"},
    {"Optionsfrm", "Tensile", "Automatic stretch picture when the width less than the height of the picture"},
    {"Optionsfrm", "AutoAddLRC", "Automatically add the lyrics with the same name in the same directory"},
    // [Previewfrm]
    {"Previewfrm", "Caption", "Preview"},
    {"Previewfrm", "Imagedisplaytime", "Image display time : "},
    {"Previewfrm", "Second", "Second"},
    {"Previewfrm", "ImageTranTime", "Transition time : "},
    {"Previewfrm", "FullScreen", "Double click to full screen"},
    // [Selectfrm]
    {"Selectfrm", "Caption", "Output Settings"},
    {"Selectfrm", "OutputMode", "Output Mode"},
    {"Selectfrm", "VideoSettings", "Video Settings"},
    {"Selectfrm", "VideoImgDispSet", "Image display settings"},
    {"Selectfrm", "Formats", "Profile : "},
    {"Selectfrm", "OutputFile", "Output File"},
    {"Selectfrm", "FileName", "File Name :"},
    {"Selectfrm", "MyVideoAlbum", "My Video Album"},
    {"Selectfrm", "IllegalFN", "The file name contains illegal characters ! Please enter the correct file name"},
    {"Selectfrm", "FileExist", "File \" %s \" already exists , you need to rename !"},
    {"Selectfrm", "ImageTotal", "The display time of all images : %s ( %d files )"},
    {"Selectfrm", "MusicTotal", "Music total duration : %s ( %d files )"},
    {"Selectfrm", "ImageMusic", "All the pictures' showing time is shorter than the music playing time"},
    {"Selectfrm", "ImageMusic1", "All the pictures' showing time is longer than the music playing time"},
    // Between the comparison and its duration, in the colon style of the other totals.
    {"Selectfrm", "Colon", " : "},
    {"Selectfrm", "NoMusic", "No music files ."},
    {"Selectfrm", "PicDelayHint", "Set each picture shows the length of time , in seconds"},
    {"Selectfrm", "TranDelayHint", "Set the length of time each image transition effects in seconds"},
    {"Selectfrm", "More", "More..."},
    {"Selectfrm", "MoreFrmCaption", "More output settings "},
    {"Selectfrm", "Header", "Album titles"},
    {"Selectfrm", "AddHeader", "Add album titles"},
    {"Selectfrm", "HeaderFile", "File :"},
    {"Selectfrm", "HeaderTime", "Titles length"},
    {"Selectfrm", "FromHeader", "Began to play a song from the titles"},
    {"Selectfrm", "Edit", "Edit"},
    {"Selectfrm", "Trailer", "Album trailer"},
    {"Selectfrm", "AddTrailer", "Add album trailer"},
    {"Selectfrm", "TrailerFile", "File :"},
    {"Selectfrm", "TrailerTime", "Trailer length"},
    {"Selectfrm", "FrameCaption", "Album frame"},
    {"Selectfrm", "AddVideoFrame", "Add album frame"},
    {"Selectfrm", "FrameFile", "File :"},
    {"Selectfrm", "SelectFrame", "Browse..."},
    {"Selectfrm", "RemoveFrame", "Remove"},
    // Followed by a line with the file and a line with the reason.
    {"Selectfrm", "PictureUnusable", "This picture cannot be used :"},
    {"Selectfrm", "Overwrite", "File \" %s \" already exists , do you want to replace it ?"},
    {"Selectfrm", "SourceFile", "File \" %s \" is used by the album , please enter another file name !"},
    // [Settingsfrm]
    {"Settingsfrm", "Caption", "Parameter settings"},
    {"Settingsfrm", "Default", "Default"},
    // [Progress]
    {"Progress", "Caption", "The video album is in preparation ..."},
    {"Progress", "Product", "Product Recommendation"},
    {"Progress", "MoreAbout", "More..."},
    // [Making]
    {"Making", "Running", "A video is being made already."},
    {"Making", "SongsUnreadable", "These songs cannot be read, or have changed since they were added. Remove them or add them again:"},
    {"Making", "SongFailed", "This song could not be read to its end, so the video was not made:"},
    {"Making", "PictureFailed", "This picture could not be read, so the video was not made:"},
    {"Making", "MakeFailed", "The video could not be made:"},
    {"Making", "OutputRemoved", "The incomplete video file was deleted."},
    {"Making", "NotRenamed", "The video is finished, but it could not be renamed to %s. The whole video is kept as:"},
    {"Making", "FolderNotWritable", "The output folder cannot be written to. Choose another folder:"},
    {"Making", "CannotFit", "The pictures cannot be fitted to the music: the transitions of the %d pictures alone run longer than the music. Choose another length policy, shorter transitions or fewer pictures."},
    {"Making", "FrameTooSmall", "The video cannot be made at a frame size of %d x %d: it needs at least 2 x 2 pixels. Choose another profile or check the pictures."},
    {"Making", "LengthUnknown", "The length of this song cannot be read:"},
    {"Making", "SongGone", "The file is not there any more."},
    {"Making", "SongChanged", "The file has changed since it was added."},
    {"Making", "LyricNoSong", "No song in the music list has the name of this lyric file:"},
    {"Making", "SongDamaged", "This song is damaged:"},
    {"Making", "SoundEndsBeforeHeader", "Its sound ends after %.1f s, though its header gives %.1f s."},
    {"Making", "SoundTooShort", "Its sound ends after %.1f s."},
    {"Making", "SoundEndedEarly", "Its sound ends after %.1f s of the %.1f s measured when it was added."},
    {"Making", "NoSound", "No sound can be decoded from it."},
    {"Making", "SongsNotAdded", "These files were not added to the music list:"},
    // [LRC]
    {"LRC", "Example", "Example of lyrics text"},
    {"LRC", "Browse", "Browse..."},
    {"LRC", "Remove", "Remove"},
    {"LRC", "Make", "Create Lyrics"},
    {"LRC", "Reset", "Reset"},
    {"LRC", "LRCExample", "Lyrics display"},
    {"LRC", "Text", "Text :"},
    {"LRC", "FName", "Font :"},
    {"LRC", "FStyle", "Style :"},
    {"LRC", "FSize", "Size :"},
    {"LRC", "FPos", "Location :"},
    {"LRC", "Style1", "Default"},
    {"LRC", "Style2", "Bold"},
    {"LRC", "Style3", "Italic"},
    {"LRC", "Style4", "Bold italic"},
    {"LRC", "Pos1", "Bottom of the screen center"},
    {"LRC", "Pos2", "Screen at the bottom of left"},
    {"LRC", "Pos3", "Screen at the bottom of right"},
    {"LRC", "Pos4", "screen the middle of the middle"},
    {"LRC", "Pos5", "picture Central left"},
    {"LRC", "Pos6", "picture Central right"},
    {"LRC", "Pos7", "centered at the top of the screen"},
    {"LRC", "Pos8", "screen at the top left"},
    {"LRC", "Pos9", "screen at the top right"},
    {"LRC", "TextEffects", "Text Effects"},
    {"LRC", "BeginCold", "The initial gradient :"},
    {"LRC", "EndColor", "End gradient :"},
    {"LRC", "GradientDirection", "Direction :"},
    {"LRC", "GD1", "From top to bottom"},
    {"LRC", "GD2", "From left to right"},
    {"LRC", "GD3", "From left top to bottom right"},
    {"LRC", "GD4", "From left bottom to top right"},
    {"LRC", "TextStroke", "Text Stroke :"},
    {"LRC", "Pixels", "Pixels"},
    {"LRC", "TextExample", "Example"},
    {"LRC", "PlayBC", "The initial gradient :"},
    {"LRC", "PlayEC", "End gradient :"},
    {"LRC", "UnPlayBC", "The initial gradient :"},
    {"LRC", "UnPlayEC", "End gradient :"},
    {"LRC", "ColorPreSet", "Color scheme :"},
    {"LRC", "LyricsSyc", "Adjust Lyrics:"},
    {"LRC", "Preview", "Preview"},
    {"LRC", "Stop", "Stop"},
    {"LRC", "Back1", "lyrics back one second"},
    {"LRC", "Back01", "lyrics back to 0.1 seconds"},
    {"LRC", "Forward01", "lyrics forward 0.1 seconds"},
    {"LRC", "Forward1", "lyrics forward 1 second"},
    {"LRC", "LyricsFormats", "Lyrics formats"},
};

}  // namespace

// The span covers the whole static array, so it stays valid for the life of the program and lists
// the rows in the order they are written above.
std::span<const AlbumTextEntry> albumTextEntries()
{
    return kEntries;
}

// Seeds the table with every built-in row and passes KeyCase::Insensitive to TextTable for its key
// handling.
AlbumTextTable::AlbumTextTable() : TextTable(kEntries, common::KeyCase::Insensitive) {}

// Answers from a private table instead of albumTexts(). The result is therefore the built-in
// English text even after a language file has been loaded into the shared table.
QString AlbumTextTable::englishDefault(const QString& section, const QString& key)
{
    // The table is built on the first call, once, as any function-local static. It is const and
    // used only here, so it keeps just the built-in rows.
    static const AlbumTextTable defaults;
    // The base call must be qualified. Inside this class the static englishDefault hides
    // TextTable's member of the same name, so an unqualified defaults.englishDefault would call
    // this function again and never end.
    return defaults.TextTable::englishDefault(section, key);
}

// Tells whether a section and key belong to the built-in rows. It uses the same private-table
// approach as englishDefault, so a key that only a language file adds is not counted.
bool AlbumTextTable::contains(const QString& section, const QString& key)
{
    // This static is separate from the one in englishDefault. Both hold the same rows, and each is
    // built on its own first call.
    static const AlbumTextTable defaults;
    // Qualified for the same reason as in englishDefault: the static contains hides the base
    // member here.
    return defaults.TextTable::contains(section, key);
}

// Gives the TemplateMenu to PreviewLrcHint texts. None of them is an entry of kEntries, so they
// read the same whatever language file has been loaded.
const FixedAlbumTexts& fixedAlbumTexts()
{
    // An immediately invoked lambda fills the struct on the first call. Every later call returns a
    // reference to that same object, which lives until the program ends.
    static const FixedAlbumTexts fixed = [] {
        FixedAlbumTexts f;
        // (&T) puts the mnemonic on T, in the same way the ampersands of the Menu rows do.
        f.TemplateMenu = QStringLiteral("模版(&T)");
        // Thirteen names in a fixed order. This is the only place in the file where they are set.
        f.TemplateNames = {QStringLiteral("随机效果"), QStringLiteral("Norvel经典"), QStringLiteral("点阵幻影"),
                           QStringLiteral("变形金刚"), QStringLiteral("趣味漫游"), QStringLiteral("斑驳破碎"),
                           QStringLiteral("情怀长卷"), QStringLiteral("彗星之尾"), QStringLiteral("星星旋风"),
                           QStringLiteral("色彩迷幻"), QStringLiteral("时钟印象"), QStringLiteral("书本记忆"),
                           QStringLiteral("线条斑斓")};
        f.TemplateButton = QStringLiteral("模  版");
        // The @ stays as written, the same mark the English ToolBar.LRCSetHint row carries.
        // Nothing in this file replaces it.
        f.TemplateButtonHint = QStringLiteral("模版中包含预设好的相册参数@使用模版可制作出酷炫的相册");
        f.TemplateButtonHintTitle = QStringLiteral("模版");
        f.TemplateCaption = QStringLiteral("模版设置");
        f.TemplatePreview = QStringLiteral("模版预览");
        f.TemplateLabel = QStringLiteral("相册模版：");
        f.BackgroundTab = QStringLiteral("背景图");
        f.BackgroundGroup = QStringLiteral("启用背景图");
        f.BackgroundFileLabel = QStringLiteral("图片文件：");
        f.HeaderEditCaption = QStringLiteral("片头图片编辑");
        f.TrailerEditCaption = QStringLiteral("片尾图片编辑");
        f.SettingsNotes = QStringLiteral("说明：");
        f.SettingsNote1 = QStringLiteral("1、一般情况下，设置分辨率越大，输出视频画面越清晰，输出速度越慢；");
        f.SettingsNote2 = QStringLiteral("2、设置分辨率的比例最好等于或接近于输入图片分辨率的比例。");
        f.Automatic = QStringLiteral("自动");
        f.HintCaption = QStringLiteral("提示");
        // The %0:s marks are not filled here and are left for the caller. NoAudioHint,
        // PreviewDialogHint and PreviewLrcHint carry one each, and ImportLrcHint carries two.
        f.NoAudioHint = QStringLiteral("当前输出的视频电子相册未添加歌曲或音乐，您可以添加MP3歌曲，%0:s并设置其对应的歌词，从而制作出带歌词字幕的视频电子相册。");
        f.ExplainCaption = QStringLiteral("说明");
        f.Share = QStringLiteral("分享");
        f.PreviewDialogHint = QStringLiteral("效果预览只能看到图片过渡效果和音频播放效果，而歌词、片头%0:s和片尾等一些其他效果，只有制作输出相册视频后才能看到。");
        // Its second %0:s ends the text, so whatever fills it comes after the last sentence.
        f.ImportLrcHint = QStringLiteral("本软件支持LRC格式的歌词文件。%0:s您可以在互联网上搜索并下载歌曲对应的LRC歌词，也可以使用歌词制作工具自己制作歌词。%0:s");
        f.PreviewLrcHint = QStringLiteral("建议您先点击“预览”按钮试听歌词效果。%0:s如果歌词与音乐不同步，可以使用歌词调整按钮将歌词整体提前或推后，也可以使用歌词制作工具重新制作歌词。");
        // Returning the filled copy lets fixed be initialised in one const step, so no caller ever
        // sees it half-filled.
        return f;
    }();
    return fixed;
}

// The one shared, writable table. It is created with the built-in rows on the first call and
// returned by reference, so every caller sees whatever LoadLanguageFile has put into it.
AlbumTextTable& albumTexts()
{
    static AlbumTextTable table;
    return table;
}

// Loads into the shared table only: englishDefault, contains and fixedAlbumTexts give the same
// results before and after. The call goes through albumTexts(), so it also creates the shared
// table if nothing has asked for it yet.
void LoadLanguageFile(const QString& fileName)
{
    albumTexts().LoadLanguageFile(fileName);
}

}  // namespace album
