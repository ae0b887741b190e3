/*
 * Keeps a process-wide registry of source factories, kept by format name, by URL scheme prefix and
 * by lowercased file name ending, all under one mutex. It picks the factory for a request in this
 * order: a registered -f format, else a scheme prefix, else (only when no -f is given) a file
 * ending, else the libavformat file source. The factory is copied out under the lock and called
 * after the lock is released. The file also holds the stream-choosing helpers of SourceFacts and
 * the default selectTracks, which passes its choice on to selectStreams.
 */
#include "platform/media/input/InputSource.h"

#include "platform/media/NumericLocale.h"
#include "platform/media/input/FilmPicture.h"

#include <cctype>
#include <map>
#include <mutex>

namespace media {

namespace {

// The three maps share the one mutex. Extension keys are lowercased when registered, so
// openInputSource can compare them with a lowercased URL.
struct InputFactories {
    std::mutex mutex;
    std::map<std::string, InputSourceFactory> formats;
    std::map<std::string, InputSourceFactory> schemes;
    std::map<std::string, InputSourceFactory> extensions;  // lower case
};

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

InputFactories& inputFactories()
{
    // A function-local static is built on its first use, so a registration made while other
    // statics are being initialised still finds the registry built.
    static InputFactories r;
    return r;
}

// The factory of the URL's scheme prefix, or none; the caller holds the registry's lock.
InputSourceFactory schemeFactory(const InputFactories& r, const std::string& url)
{
    // Walks the prefixes in the map's sorted order and takes the first one that starts the URL. Of
    // two matching prefixes such as "dvd:" and "dvd:x", the shorter one sorts first and wins.
    for (const auto& [prefix, fac] : r.schemes)
        if (url.size() >= prefix.size() && url.compare(0, prefix.size(), prefix) == 0)
            return fac;
    return {};
}

}  // namespace

const StreamFacts* SourceFacts::stream(int index) const
{
    for (const auto& s : streams)
        if (s.index == index)
            return &s;
    return nullptr;
}

int InputSource::selectTracks(int videoStream, const std::vector<int>& audioStreams)
{
    // selectStreams takes a single sound stream, so a second one is refused. An empty list becomes
    // -1, meaning no sound.
    if (audioStreams.size() > 1)
        return AVERROR(ENOSYS);
    return selectStreams(videoStream, audioStreams.empty() ? -1 : audioStreams.front());
}

const StreamFacts* SourceFacts::defaultStream(AVMediaType type) const
{
    // Sound: the first sound stream, the one the audio list's first line shows, whatever its
    // channels (not the widest, as the ffmpeg tool picks): what is listed first is what is
    // played and written.
    if (type == AVMEDIA_TYPE_VIDEO) {
        // pictures and marks stay parallel: the index filmPicture returns into marks picks the
        // same stream from pictures, and a negative index means there is no film.
        std::vector<const StreamFacts*> pictures;
        std::vector<PictureStreamMarks> marks;
        for (const auto& s : streams)
            if (s.type == AVMEDIA_TYPE_VIDEO) {
                pictures.push_back(&s);
                marks.push_back({(s.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0, s.onePicture});
            }
        const int film = filmPicture(marks);
        return film < 0 ? nullptr : pictures[static_cast<size_t>(film)];
    }
    for (const auto& s : streams)
        if (s.type == type)
            return &s;
    return nullptr;
}

void registerInputFormat(const std::string& formatName, InputSourceFactory factory)
{
    std::lock_guard lock(inputFactories().mutex);
    // Registering the same name again replaces the earlier factory.
    inputFactories().formats[formatName] = std::move(factory);
}

void registerInputScheme(const std::string& schemePrefix, InputSourceFactory factory)
{
    std::lock_guard lock(inputFactories().mutex);
    inputFactories().schemes[schemePrefix] = std::move(factory);
}

void registerInputExtension(const std::string& extension, InputSourceFactory factory)
{
    std::lock_guard lock(inputFactories().mutex);
    inputFactories().extensions[lower(extension)] = std::move(factory);
}

std::unique_ptr<InputSource> openInputSource(const InputRequest& request, std::string& error)
{
    CNumericScope numeric;  // demuxer options and scripts hold C-locale numbers
    InputSourceFactory factory;
    {
        std::lock_guard lock(inputFactories().mutex);
        auto& r = inputFactories();
        // A named format that is not registered does not fail here. The scheme is tried next and
        // then the file source, and both receive the request with its format option unchanged.
        if (!request.options.format.empty()) {
            auto f = r.formats.find(request.options.format);
            if (f != r.formats.end())
                factory = f->second;
        }
        if (!factory)
            factory = schemeFactory(r, request.url);
        // Endings are matched only when no -f was given, against a lowercased copy of the URL:
        // "Clip.AVS" becomes "clip.avs", which ends with a registered ".avs".
        if (!factory && request.options.format.empty()) {
            const std::string url = lower(request.url);
            for (const auto& [ext, fac] : r.extensions) {
                if (url.size() >= ext.size() && url.compare(url.size() - ext.size(), ext.size(), ext) == 0) {
                    factory = fac;
                    break;
                }
            }
        }
    }
    // The factory runs outside the lock, so a factory that opens a nested source through
    // openSchemeOrFileSource, or that registers more inputs, can take the mutex again without
    // deadlock.
    if (factory)
        return factory(request, error);
    return openFileSource(request, error);
}

std::unique_ptr<InputSource> openSchemeOrFileSource(const InputRequest& request, std::string& error)
{
    CNumericScope numeric;
    InputSourceFactory factory;
    {
        std::lock_guard lock(inputFactories().mutex);
        factory = schemeFactory(inputFactories(), request.url);
    }
    if (factory)
        return factory(request, error);
    return openFileSource(request, error);
}

bool hasRegisteredScheme(const std::string& url)
{
    std::lock_guard lock(inputFactories().mutex);
    return static_cast<bool>(schemeFactory(inputFactories(), url));
}

void logLeftOut(const char* kind, int input, const StreamFacts& s, const char* why)
{
    av_log(nullptr, AV_LOG_WARNING, "%s #%d:%d (%s) left out: %s\n", kind, input, s.index, s.codecName.c_str(), why);
}

}  // namespace media
