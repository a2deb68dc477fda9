/*
 * Passes the entry of a collider tagged "Vehicle" on to the linked Chicken; without a Parent the
 * touch has no effect.
 */
#include "hazards/ChickenTrigger.h"

#include "hazards/Chicken.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/scene/FieldCodec.h"

void ChickenTrigger::describe(platform::FieldTable<ChickenTrigger>& t) {
    t.field("Parent", &ChickenTrigger::Parent);
}

void ChickenTrigger::onTriggerEnter(platform::Collider& other) {
    if (Parent && other.object().compareTag("Vehicle"))
        Parent->Dead();
}
