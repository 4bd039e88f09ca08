#pragma once
// Guided tours over the screens: sequences of steps, each showing a tutorial overlay
// with texts and animated arrows at widgets, with seen flags kept in the profile.

#include "core/TovGeometry.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace YAML {
class Node;
}

namespace TovEngine {

class TovMenuManager;
class TovTextureManager;
class TovTextureRegion;
class TovWindow;
struct TovRenderContext;
class TovTutorialManager;
class TovTutorialSequence;

struct TovTutorialArrow {
    double t = 0.0;
    double period = 1.0;
    double speed = 1.0;
    double startOffset = 0.05;
    double endOffset = 0.0;
    int32_t direction = 1;
    double size = 0.1;
    std::string anchorName;
    TovPoint target;
    TovPoint targetHori;
    // Where the last pass drew it (screen pixels) and how fast it moved there (pixels a
    // second): it tells when it next reaches another pixel.
    bool drawn = false;
    TovRect drawnRect;
    TovPoint drawnVelocity;
};

class TovTutorialStep {
public:
    TovTutorialStep(const std::string& name, TovTutorialSequence* owner, const std::string& windowName,
                    const std::string& designName);
    ~TovTutorialStep();

    void addLabelText(const std::string& widgetName, const std::string& key);
    void addArrow(const std::string& anchorName, const TovPoint& target, const TovPoint& targetHori, double size,
                  double startOffset, double endOffset, double period, double speed);
    // True when the step's window is on screen or queued to come.
    bool show();
    void hide();
    // Takes the step off screen without counting it as seen.
    void withdraw();
    void resetFlags() {
        shown = false;
        seen = false;
    }
    void updateArrows(double dt);
    void drawArrow(TovRenderContext* ctx, const TovRect& screenRect);
    // Seconds until an arrow of the last pass moves onto another pixel or turns; infinity
    // when none was drawn.
    double secondsToNextChange() const;
    void readYaml(const YAML::Node& sequenceMap);
    void writeYaml(YAML::Node& sequenceMap) const;

    const std::string& getName() const { return name; }
    const std::string& getWindowName() const { return windowName; }
    const std::vector<TovTutorialArrow>& getArrows() const { return arrows; }
    bool isShown() const { return shown; }

    std::unordered_map<std::string, std::string> labelTexts;
    std::string showDesign;
    std::string hideDesign;
    bool showUseDesign = false;
    bool hideUseDesign = false;
    bool seen = false;

private:
    void setLabelKeys(bool clear);

    std::string name;
    std::vector<TovTutorialArrow> arrows;
    std::string windowName;
    TovTutorialSequence* sequence;
    bool shown = false;
};

class TovTutorialSequence {
public:
    TovTutorialSequence(const std::string& name, TovTutorialManager* manager);
    ~TovTutorialSequence();
    TovTutorialSequence(const TovTutorialSequence&) = delete;
    TovTutorialSequence& operator=(const TovTutorialSequence&) = delete;

    // Takes the step; a null step or a taken name is dropped (and deleted).
    void addStep(TovTutorialStep* step);
    bool hasStep(const std::string& name) const;
    bool start();
    void advance();
    bool isRunning() const { return index >= 0 && index < int32_t(steps.size()); }
    TovTutorialStep* currentStep() const { return isRunning() ? steps[size_t(index)] : nullptr; }
    // Leaves the sequence idle with its current step unseen (it starts there again).
    void abandon();
    void readYaml(const YAML::Node& tutorialsMap);
    void writeYaml(YAML::Node& tutorialsMap) const;

    const std::string& getName() const { return name; }
    TovTutorialManager* getManager() const { return manager; }
    const std::vector<TovTutorialStep*>& getSteps() const { return steps; }
    int32_t getIndex() const { return index; }
    void resetSeen();

    bool finished = false;
    bool replay = false;
    bool forced = false;

private:
    friend class TovTutorialManager;
    // Skips seen steps from index on; false when the end was reached.
    bool skipSeen();
    bool showCurrent();

    std::string name;
    std::vector<TovTutorialStep*> steps;
    int32_t index = -1;
    TovTutorialManager* manager;
};

class TovTutorialManager {
public:
    TovTutorialManager(TovMenuManager* menuManager, TovTextureManager* designSheet);
    virtual ~TovTutorialManager();
    TovTutorialManager(const TovTutorialManager&) = delete;
    TovTutorialManager& operator=(const TovTutorialManager&) = delete;

    // True when tutorial windows blend in and out; false when they appear at once.
    virtual bool isAnimated();

    void registerWindow(TovWindow* window);
    void addSequence(TovTutorialSequence* sequence);
    TovTutorialSequence* findSequence(const std::string& name) const;
    TovWindow* findTutorialWindow(const std::string& name) const;
    bool startTutorial(const std::string& name);
    bool isShowing() const;
    // A tour showing or waiting for its menu: what it shows must stay as it is.
    bool holdsMatch() const { return isShowing() || !deferredSequence.empty(); }
    TovTutorialStep* currentStep() const;
    void closeTutorialWindow();
    void finish();

    enum class ShowResult { Shown, Queued, Failed };
    ShowResult showWindow(const std::string& windowName, bool useDesign, const std::string& design);
    void hideWindow(const std::string& windowName, bool useDesign, const std::string& design);
    void update(double dt);
    void resetSeen();
    void readYaml(const YAML::Node& profileMap);
    void writeYaml(YAML::Node& profileMap) const;
    // Draws the arrows of the current step.
    void drawArrows(TovRenderContext* ctx, const TovRect& screenRect);
    // Seconds until what the tours animate next looks different on screen: 0 while a
    // tutorial window comes or goes, infinity when nothing of them moves.
    double secondsToNextChange() const;

    TovMenuManager* getMenuManager() const { return menuManager; }
    TovWindow* getShownWindow() const { return shownWindow; }
    TovWindow* getPendingWindow() const { return pendingWindow; }
    bool isShowingIn() const { return showingIn; }
    bool isHiding() const { return hiding; }
    TovTutorialSequence* getCurrentSequence() const { return currentSequence; }

    TovTextureRegion* arrowRegion = nullptr;
    // Asked for during a menu switch; started once the new menu stands.
    std::string deferredSequence;
    bool landscape = false;
    bool enabled = true;
    // Places a second the arrows take on their swing; 0: every pixel of it. A few places
    // keep a screen that only points cheap to draw.
    int arrowStepsPerSecond = 0;

    boost::signals2::signal<void(TovWindow*)> windowShown;
    boost::signals2::signal<void(const std::string&)> tutorialStarted;
    boost::signals2::signal<void(const std::string&)> stepShown;
    boost::signals2::signal<void(const std::string&)> tutorialEnded;

private:
    // The shown tutorial window vanished without our hide (a menu switch): end the sequence.
    void checkWindowStillShown();
    void abandonCurrent();

    TovMenuManager* menuManager;
    TovTextureManager* designSheet;
    std::unordered_map<std::string, TovTutorialSequence*> sequences;
    std::vector<std::string> sequenceOrder;
    std::unordered_map<std::string, TovWindow*> windows;
    std::vector<std::string> windowOrder;
    TovWindow* shownWindow = nullptr;
    TovWindow* pendingWindow = nullptr;
    bool showingIn = false;
    bool hiding = false;
    bool pendingUseDesign = false;
    std::string pendingDesign;
    TovTutorialSequence* currentSequence = nullptr;
    boost::signals2::scoped_connection menuChangedConnection;
};

} // namespace TovEngine
