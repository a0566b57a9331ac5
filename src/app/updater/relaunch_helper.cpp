#include "app/updater/relaunch_helper.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace quarry::relaunch_helper {

const std::string& script() {
    static const std::string text =
        R"SH(log() { mkdir -p "$(dirname "$UPDATE_LOG")" 2>/dev/null; printf '%s update: %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$*" >>"$UPDATE_LOG" 2>/dev/null; }
fail() { log "$*"; rm -rf "$STAGE" "$TEMP_DIR" 2>/dev/null; exit 1; }
case "$DEST" in
  *.app) ;;
  *) fail "refusing to replace $DEST: not an application bundle" ;;
esac
waited=0
while kill -0 "$PARENT_PID" 2>/dev/null; do
  waited=$((waited + 1))
  [ "$waited" -le 600 ] || fail "the application did not quit within 60 s; $DEST is unchanged"
  sleep 0.1
done
STAGE="$DEST.new-$$"
OLD="$DEST.old-$$"
rm -rf "$STAGE"
cp -R -p "$NEW_APP" "$STAGE" || fail "could not copy $NEW_APP to $STAGE; $DEST is unchanged"
mv "$DEST" "$OLD" || fail "could not move $DEST aside; it is unchanged"
if ! mv "$STAGE" "$DEST" || [ ! -x "$DEST/bin/quarrymap" ]; then
  rm -rf "$DEST" 2>/dev/null
  mv "$OLD" "$DEST" || fail "could not restore $DEST; the previous copy is at $OLD"
  fail "the new copy could not be installed; $DEST was restored"
fi
setsid "$DEST/bin/quarrymap" </dev/null >/dev/null 2>&1 &
rm -rf "$OLD" "$TEMP_DIR" 2>/dev/null
exit 0
)SH";
    return text;
}

std::string defaultLogFile() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(cache).filePath("Quarrymap/update.log").toStdString();
}

std::optional<std::string> spawn(const Request& request) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NEW_APP", QString::fromStdString(request.newApp));
    environment.insert("DEST", QString::fromStdString(request.dest));
    environment.insert("TEMP_DIR", QString::fromStdString(request.tempDir));
    environment.insert("UPDATE_LOG", QString::fromStdString(request.logFile));
    environment.insert("PARENT_PID", QString::number(request.parentPid));

    QProcess process;
    process.setProgram("/bin/sh");
    process.setArguments({"-c", QString::fromStdString(script())});
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        return process.errorString().toStdString();
    }
    return std::nullopt;
}

} // namespace quarry::relaunch_helper
