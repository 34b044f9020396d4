// The one instance of the animation settings; all zero until the settings dialog fills it.
#include "field/animation_settings.h"

AnimationSettings g_settings;
