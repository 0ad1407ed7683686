// The page's checks in webkit.
import { engineSuite } from './engine_suite.mjs';

engineSuite('webkit');
