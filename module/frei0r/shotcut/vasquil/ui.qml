// The frei0r plugin's controls in Shotcut: the threshold in whole
// thousandths, 1 to 999, as the module's own dialog takes it, and the initial
// spacing as the powers of two the plugin accepts. MLT gets the plugin's own
// values, 0 to 1: the threshold in thousandths divided by 1000, the spacing
// 2^k as k / 10. The filter's `threads` is left unset: MLT would otherwise
// clean the frame in strips, each on its own, with other pixels at their
// edges.
import QtQuick 2.12
import QtQuick.Controls 2.12
import QtQuick.Layouts 1.12
import Shotcut.Controls 1.0 as Shotcut

Shotcut.KeyframableFilter {
    property string threshold: '0'
    property string spacing: '1'
    property double thresholdDefault: 0.5
    property double spacingDefault: 0.2

    function setControls() {
        var position = getPosition();
        blockUpdate = true;
        thresholdSlider.value = Math.round(filter.getDouble(threshold, position) * 1000);
        thresholdKeyframesButton.checked = filter.animateIn <= 0 && filter.animateOut <= 0 && filter.keyframeCount(threshold) > 0;
        spacingCombo.currentIndex = spacingIndex(filter.getDouble(spacing));
        blockUpdate = false;
        enableControls(isSimpleKeyframesActive());
    }

    // The list entry of a spacing value: k / 10 for 2^k, k from 1 to 10.
    function spacingIndex(value) {
        return Math.min(Math.max(Math.round(value * 10), 1), 10) - 1;
    }

    function enableControls(enabled) {
        thresholdSlider.enabled = enabled;
    }

    function updateSimpleKeyframes() {
        setControls();
        updateFilter(threshold, thresholdSlider.value / 1000, thresholdKeyframesButton, null);
    }

    keyframableParameters: [threshold]
    startValues: [thresholdDefault]
    middleValues: [thresholdDefault]
    endValues: [thresholdDefault]
    width: 350
    height: 100
    Component.onCompleted: {
        if (filter.isNew) {
            // The named presets, as Shotcut's own filters make theirs when
            // one is added: the thresholds the README advises for noisy
            // video, and the defaults last, as the filter starts.
            filter.set(spacing, spacingDefault);
            filter.set(threshold, 0.9);
            filter.savePreset(preset.parameters, qsTr('Fine texture (900)'));
            filter.set(threshold, 0.95);
            filter.savePreset(preset.parameters, qsTr('Light noise (950)'));
            filter.set(threshold, 0.99);
            filter.savePreset(preset.parameters, qsTr('Strong noise (990)'));
            filter.set(threshold, thresholdDefault);
            filter.savePreset(preset.parameters);
        }
        setControls();
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 8
        columns: 4

        Label {
            text: qsTr('Preset')
            Layout.alignment: Qt.AlignRight
        }

        Shotcut.Preset {
            id: preset

            parameters: [threshold, spacing]
            Layout.columnSpan: 3
            onBeforePresetLoaded: {
                resetSimpleKeyframes();
            }
            onPresetSelected: {
                setControls();
                initializeSimpleKeyframes();
            }
        }

        Label {
            text: qsTr('Threshold')
            Layout.alignment: Qt.AlignRight
        }

        Shotcut.SliderSpinner {
            id: thresholdSlider

            minimumValue: 1
            maximumValue: 999
            stepSize: 1
            decimals: 0
            onValueChanged: updateFilter(threshold, thresholdSlider.value / 1000, thresholdKeyframesButton, getPosition())
        }

        Shotcut.UndoButton {
            onClicked: thresholdSlider.value = thresholdDefault * 1000
        }

        Shotcut.KeyframesButton {
            id: thresholdKeyframesButton

            onToggled: {
                enableControls(true);
                toggleKeyframes(checked, threshold, thresholdSlider.value / 1000);
            }
        }

        Label {
            text: qsTr('Initial spacing')
            Layout.alignment: Qt.AlignRight
        }

        Shotcut.ComboBox {
            id: spacingCombo

            implicitWidth: 100
            model: ['2', '4', '8', '16', '32', '64', '128', '256', '512', '1024']
            onActivated: {
                if (!blockUpdate)
                    filter.set(spacing, (currentIndex + 1) / 10);
            }
        }

        Shotcut.UndoButton {
            onClicked: {
                spacingCombo.currentIndex = spacingIndex(spacingDefault);
                filter.set(spacing, spacingDefault);
            }
        }

        Item {
            Layout.fillWidth: true
        }

        Item {
            Layout.fillHeight: true
        }

    }

    Connections {
        function onChanged() {
            setControls();
        }

        function onInChanged() {
            updateSimpleKeyframes();
        }

        function onOutChanged() {
            updateSimpleKeyframes();
        }

        function onAnimateInChanged() {
            updateSimpleKeyframes();
        }

        function onAnimateOutChanged() {
            updateSimpleKeyframes();
        }

        function onPropertyChanged(name) {
            setControls();
        }

        target: filter
    }

    Connections {
        function onPositionChanged() {
            setControls();
        }

        target: producer
    }

}
