// Registers the front-end, character and click types.
#pragma once

class Registry;
void RegisterFrontEndTypes(Registry& r);
