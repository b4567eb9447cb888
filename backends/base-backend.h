#ifndef BACKENDS_BASE_BACKEND_H
#define BACKENDS_BASE_BACKEND_H

#include "common/system.h"

// What every backend shares: screen fills through lock and unlock, the scaler by name, and
// the last step of the backend's initialisation.
class BaseBackend : public OSystem {
public:
	// Installs the audio-CD and printing managers the backend left out, then checks that
	// every required manager exists.
	void initBackend() override;

	using OSystem::setScaler;
	// "default" (any case) stands for the default scaler; any other name is looked up in the
	// scaler list without regard to case. A name no scaler has gives false.
	bool setScaler(const char *name, int factor) override;

	void fillScreen(uint32 col) override;
	void fillScreen(const Common::Rect &r, uint32 col) override;
	void displayMessageOnOSD(const Common::U32String &msg) override;
	void displayActivityIconOnOSD(const Graphics::Surface * /*icon*/) override {}
};

#endif
