// The engine's renderer entries, as the drawing thread calls them.
package org.orvalen.engine;

public final class EngineRenderer {
  private EngineRenderer() {}

  public static native void nativeInit(int width, int height);
  public static native void nativeRender();
  public static native void nativeOnPause();
  public static native void nativeOnResume();
}
