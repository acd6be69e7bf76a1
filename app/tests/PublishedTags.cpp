/*
 * Runs mutagen and ffprobe as child processes and turns what they print into text or a number.
 * Calls block until the process ends, for up to 20 seconds. Errors are not reported separately: a
 * process that fails to start or prints nothing yields an empty string, or 0 where a number is
 * read.
 */
#include "PublishedTags.h"

#include <QProcess>
#include <QStringList>

namespace vorrand::vexal::testing {

// The path is passed as an argument, not pasted into the script, so quotes or spaces in it need no
// escaping. Frames other than chapters, pictures and T… frames are left out of the output.
QString mutagen_frames(const std::filesystem::path& mp3) {
  QProcess python;
  // Debian's interpreter, which has Debian's mutagen.
  python.start("/usr/bin/python3", {"-c", R"(
import sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1])
for frame in tag.values():
    if frame.FrameID == "CHAP":
        for sub in frame.sub_frames.values():
            print("CHAP/" + sub.FrameID + "=" + (sub.url if sub.FrameID == "WXXX" else str(sub)))
    elif frame.FrameID == "APIC":
        print("APIC=%d %s %d" % (frame.type, frame.mime, len(frame.data)))
    elif frame.FrameID.startswith("T"):
        print(frame.FrameID + "=" + str(frame))
)",
                                    QString::fromStdString(mp3.string())});
  python.waitForFinished(20000);
  return QString::fromUtf8(python.readAllStandardOutput());
}

namespace {

// One entry of ffprobe's report on the audio stream, e.g. "stream=bit_rate".
double ffprobe_number(const std::filesystem::path& audio, const char* entry) {
  QProcess probe;
  probe.start("ffprobe",
              {"-v", "error", "-select_streams", "a", "-show_entries", entry, "-of",
               "default=noprint_wrappers=1:nokey=1", QString::fromStdString(audio.string())});
  probe.waitForFinished(20000);
  return QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble();
}

}  // namespace

double ffprobe_bit_rate(const std::filesystem::path& audio) {
  return ffprobe_number(audio, "stream=bit_rate");
}

double ffprobe_seconds(const std::filesystem::path& audio) {
  return ffprobe_number(audio, "stream=duration");
}

}  // namespace vorrand::vexal::testing
