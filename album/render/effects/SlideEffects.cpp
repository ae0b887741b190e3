#include "album/render/effects/Effect.h"

namespace album::effects {

void registerSlideEffects(EffectTable& table)
{
}

}  // namespace album::effects
