// startup_floor: the least a headless start to the main menu can do — SDL with the dummy video
// driver, a 640 x 960 software renderer, the menu background decoded with SDL_image, drawn once
// and presented. bench_startup runs it beside the real host as the cold start's floor.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_floor ASSET_ROOT\n");
    return 2;
  }
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  IMG_Init(IMG_INIT_PNG);
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
  SDL_Surface* picture = IMG_Load((std::string(argv[1]) + "/images/ui/bg_menu.png").c_str());
  SDL_Texture* texture = renderer && picture ? SDL_CreateTextureFromSurface(renderer, picture) : nullptr;
  if (!texture) return 1;
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(picture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(canvas);
  IMG_Quit();
  SDL_Quit();
  return 0;
}
