// Scene-data names of humanoid behaviour: actions, the IK switch, the head look, bone props.
#pragma once

class Registry;

void RegisterHumanoidTypes(Registry& r);
