// The page's checks in chromium.
import { engineSuite } from './engine_suite.mjs';

engineSuite('chromium');
