// Scene-data names of the advertising subsystem.
#pragma once

class Registry;
void RegisterAdsTypes(Registry& r);
