#include "album/render/effects/Effect.h"

namespace album::effects {

void registerPixelEffects(EffectTable& table)
{
}

}  // namespace album::effects
