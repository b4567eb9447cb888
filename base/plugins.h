#ifndef BASE_PLUGINS_H
#define BASE_PLUGINS_H

// The base of every statically linked plug-in object.
class PluginObject {
public:
	virtual ~PluginObject() {}
	// The plug-in's id.
	virtual const char *getName() const = 0;
};

#endif
