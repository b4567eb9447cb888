// The base behaviours of the system interface that need files and the search path.
#include "common/system.h"

#include "common/config-keys.h"
#include "common/file.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "common/str-array.h"
#include "common/textconsole.h"

#include <unistd.h>

void OSystem::updateStartSettings(const Common::String &executable, Common::String &command,
                                  Common::StringMap &settings, Common::StringArray &additionalArgs) {
	if (!command.empty())
		return;

	bool autodetect = false;
	if (executable.equalsIgnoreCase("vantrel-auto")) {
		warning("Will run in autodetection mode");
		autodetect = true;
	}

	// Beside the executable or the configuration file, never the current folder: a folder one
	// merely starts the program in must not choose its arguments.
	Common::FSNode autorunFile;
	Common::Path folders[2];
	char exe[4096];
	ssize_t len = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	if (len > 0) {
		exe[len] = 0;
		folders[0] = Common::Path(exe).getParent();
	}
	folders[1] = getDefaultConfigFileName().getParent();
	for (const Common::Path &folder : folders) {
		if (folder.empty() || folder.toString('/').firstChar() != '/')
			continue;
		Common::FSNode node(folder.join("vantrel-autorun", '/'));
		if (node.exists() && !node.isDirectory()) {
			autorunFile = node;
			break;
		}
	}

	if (autorunFile.exists()) {
		warning("Autorun file is detected");

		Common::String summary;
		Common::File cfgFile;
		// An unreadable file counts as empty.
		if (cfgFile.open(autorunFile)) {
			while (!cfgFile.eos() && !cfgFile.err()) {
				Common::String line = cfgFile.readLine();
				if (line.empty() || line[0] == '#')
					continue;
				additionalArgs.push_back(line);
				summary += Common::String::format("\"%s\" ", line.c_str());
			}
			cfgFile.close();
		}

		if (!summary.empty())
			warning("Autorun command: %s", summary.c_str());
		else
			warning("Empty autorun file");
	} else if (!autodetect) {
		return;
	}

	if (additionalArgs.empty()) {
		warning("Running autodetection");
		command = "auto-detect";
		if (!settings.contains(Settings::kPath))
			settings[Settings::kPath] = ".";
	}
}

void OSystem::addSysArchivesToSearchSet(Common::SearchSet &s, int priority) {
	s.addDirectory(".", Common::Path("."), priority - 1, 1, false);
}

Common::SeekableReadStream *OSystem::createConfigReadStream() {
	Common::FSNode file(getDefaultConfigFileName());
	// A first start has no file yet: that is no fault to warn about.
	if (!file.exists())
		return nullptr;
	return file.createReadStream();
}

Common::WriteStream *OSystem::createConfigWriteStream() {
	Common::FSNode file(getDefaultConfigFileName());
	return file.createWriteStream(true);
}

Common::RotationMode Common::validateRotationMode(int rotation) {
	switch (rotation) {
		case kRotation90:
		case kRotation180:
		case kRotation270:
			return (RotationMode)rotation;
		default:
			return kRotationNormal;
	}
}

bool OSystem::setRotationMode(int rotation) {
	return setRotationMode(Common::validateRotationMode(rotation));
}
