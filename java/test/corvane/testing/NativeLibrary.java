package corvane.testing;

/**
 * Loads libcorvanenatives.so (from java.library.path) once per VM; its JNI_OnLoad registers the
 * natives of every class it serves with this class's loader. Run as a program, it only loads the
 * library, which lets a test watch a registration that ends the process.
 */
public final class NativeLibrary {
    private static boolean loaded;

    private NativeLibrary() {}

    public static synchronized void load() {
        if (!loaded) {
            System.loadLibrary("corvanenatives");
            loaded = true;
        }
    }

    public static void main(String[] args) {
        load();
        System.out.println("natives registered");
    }
}
