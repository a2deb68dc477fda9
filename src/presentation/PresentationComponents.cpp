/*
 * Binds each presentation behaviour to its name in the registry it is given. The entries do not
 * refer to one another.
 */
#include "presentation/PresentationComponents.h"

#include "platform/scene/ComponentRegistry.h"
#include "presentation/CrashEffects.h"
#include "presentation/Environment.h"
#include "presentation/FPS.h"
#include "presentation/NewBehaviourScript.h"
#include "presentation/ParticleSystemDisable.h"
#include "presentation/PlayAnim.h"
#include "presentation/PostProcess.h"
#include "presentation/TextAnim.h"
#include "presentation/TimedDisable.h"

void registerPresentationComponents(platform::ComponentRegistry& registry) {
    // A new behaviour needs its header above and an entry here. Each string matches its class
    // name, odd spellings included, and has to stay as the scene files write it.
    registry.add<TextAnim>("TextAnim");
    registry.add<PlayAnim>("PlayAnim");
    registry.add<PostProcess>("PostProcess");
    registry.add<NewBehaviourScript>("NewBehaviourScript");
    registry.add<Environment>("Environment");
    registry.add<FPS>("FPS");
    registry.add<TimedDisable>("TimedDisable");
    registry.add<ParticleSystemDisable>("ParticleSystemDisable");
    registry.add<CrashEffects>("CrashEffects");
}
