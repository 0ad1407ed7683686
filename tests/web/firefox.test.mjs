// The page's checks in firefox.
import { engineSuite } from './engine_suite.mjs';

engineSuite('firefox');
