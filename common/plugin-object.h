#ifndef COMMON_PLUGIN_OBJECT_H
#define COMMON_PLUGIN_OBJECT_H

// A plug-in and the object it owns, as the music devices and scalers below the plug-in
// registry (base/plugins.h) are written against them.

#include "common/array.h"
#include "common/str.h"
#include "common/textconsole.h"

// Stored as a 32-bit integer; 3 is a type without plug-ins.
enum PluginType : int32 {
	PLUGIN_TYPE_ENGINE_DETECTION = 0,
	PLUGIN_TYPE_ENGINE = 1,
	PLUGIN_TYPE_MUSIC = 2,
	PLUGIN_TYPE_SCALER = 4,
	PLUGIN_TYPE_MAX = 5
};

// The polymorphic base of every plug-in object.
class PluginObject {
public:
	virtual ~PluginObject() {}
	// The engine id, a music device's display name or a scaler's id.
	virtual const char *getName() const = 0;
};

// Owns one plug-in object.
class Plugin {
protected:
	PluginObject *_pluginObject;
	PluginType _type;

public:
	Plugin() : _pluginObject(nullptr), _type(PLUGIN_TYPE_MAX) {}
	virtual ~Plugin() { delete _pluginObject; }

	virtual bool loadPlugin() = 0;
	virtual void unloadPlugin() = 0;
	virtual Common::String getFileName() const { return Common::String(); }

	PluginType getType() const { return _type; }
	// The object's name; empty for a wrapper without object.
	const char *getName() const { return _pluginObject ? _pluginObject->getName() : ""; }

	// The object as one of the plug-in classes; anything else is fatal.
	template<class T>
	T &get() const {
		T *object = dynamic_cast<T *>(_pluginObject);
		if (!object)
			error("Invalid cast of plugin %s", getName());
		return *object;
	}
};

typedef Common::Array<Plugin *> PluginList;

#endif
